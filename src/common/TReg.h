#pragma once

#include <QString>

// The settings store. Every value is kept as text below one key path of the
// current user (booleans as "1"/"0", integers as decimal digits); every read
// and write opens and closes the store by itself. A missing or malformed value
// reads as the caller's default.
//
// Reading never depends on writing: a store that can be read but not written
// is still read. The first failed write of a store is reported once, as
// "Settings cannot be saved: " and the system's reason; the value written is
// kept for the rest of the run. A settings path that is no regular file (a
// device, a FIFO, a socket, a folder, or a link to one of these) is neither
// read nor written, so that it is never blocked on or replaced: the program
// runs on its defaults and what it writes is kept in memory only.
//
// On Windows the store is the registry under HKEY_CURRENT_USER\<Path>. On
// other systems the key path becomes one INI file below the user's
// configuration folder ($XDG_CONFIG_HOME, by default ~/.config):
// SOFTWARE\NORVANE\KESTROVA\SETUP is kept in
// $XDG_CONFIG_HOME/NORVANE/KESTROVA/SETUP.ini with one INI section per
// section name ("AutomaticUpdate\ProxySettings" nests as usual in QSettings).
class TReg
{
public:
    enum TRoot
    {
        rHKEY_CURRENT_USER,
        rHKEY_LOCAL_MACHINE,
    };

    TReg() = default;
    explicit TReg(const QString& path) : m_path(path) {}

    QString Path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    QString Section() const { return m_section; }
    void setSection(const QString& section) { m_section = section; }
    TRoot Root() const { return m_root; }
    void setRoot(TRoot root) { m_root = root; }

    // True when the key Path\Section exists. Reads and writes do not need it.
    bool Open();
    void Close() {}

    bool ReadBool(const QString& section, const QString& name, bool defaultValue) const;
    int ReadInteger(const QString& section, const QString& name, int defaultValue) const;
    void ReadString(const QString& section, const QString& name, QString& result,
                    const QString& defaultValue = QString()) const;
    QString ReadString(const QString& section, const QString& name,
                       const QString& defaultValue = QString()) const;

    void WriteBool(const QString& section, const QString& name, bool value);
    void WriteInteger(const QString& section, const QString& name, int value);
    void WriteString(const QString& section, const QString& name, const QString& value);

    // Where the settings of `path` live off Windows (for tests and support).
    static QString storageFile(const QString& path);

    // The key path that every form of the program uses.
    static QString programKey();

private:
    bool readText(const QString& section, const QString& name, QString& text) const;

    QString m_path;
    QString m_section;
    TRoot m_root = rHKEY_CURRENT_USER;
};
