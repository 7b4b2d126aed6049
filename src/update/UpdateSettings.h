#pragma once

#include "common/ProgramTitle.h"
#include "common/TReg.h"

#include <QDateTime>
#include <QString>

// What the main window hands to TUpdateAvailableDialog::InitAutoUpdate.
namespace UpdateSetup {
inline const QString Title = MainTitle;
inline const QString UserName = QStringLiteral("TLKOCDFTVQ_HPNQBHRJ");
inline const QString Password = QStringLiteral("FETCH_MOLBANKS");
inline const QString FirstStartId = QStringLiteral("PLVSAVE01");
// The address of the update description: $KSVSAVE_UPDATE_URL when set (a
// mirror or a test server), otherwise the address chosen when the program
// was built (KSV_UPDATE_URL).
QString DescriptionURL();
} // namespace UpdateSetup

struct ProxySettings
{
    bool use = false;
    QString address;
    int port = 8080;
    QString user;
    QString password; // kept as plain text
};

// The update settings in the settings store, below the key path of the
// given TReg:
//   AutomaticUpdate\UpdateNotification  UpdateNotification  "1"/"0", default "0"
//                                       FirstTimeStartID    text, default empty
//   AutomaticUpdate\ProxySettings       USE "1"/"0", ADDR, PORT (decimal,
//                                       default 8080), UN, PW
//   AutomaticUpdate\Description         NewestSigned  signing time (UTC, ISO
//                                       8601) of the newest update
//                                       description accepted, default empty
class UpdateSettings
{
public:
    explicit UpdateSettings(TReg& reg) : m_reg(reg) {}

    static inline const QString NotificationSection = QStringLiteral("AutomaticUpdate\\UpdateNotification");
    static inline const QString ProxySection = QStringLiteral("AutomaticUpdate\\ProxySettings");
    static inline const QString DescriptionSection = QStringLiteral("AutomaticUpdate\\Description");

    bool notification() const;
    void storeNotification(bool enabled);
    QString firstTimeStartId() const;
    void storeFirstTimeStartId(const QString& id);

    // Invalid when none was stored or the stored text is not a time.
    QDateTime newestDescription() const;
    void storeNewestDescription(const QDateTime& signedAt);

    // A stored port that is not from 1 to 65535 reads as 8080.
    ProxySettings proxy() const;
    void storeProxy(const ProxySettings& proxy);

    // True when `text` is a whole number from 1 to 65535.
    static bool ReadPort(const QString& text, int& port);

private:
    TReg& m_reg;
};
