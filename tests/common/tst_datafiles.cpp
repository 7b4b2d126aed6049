/*
 * Builds small folder trees in a temporary directory and checks which folder ProgramDataFolder
 * picks as the data folder for a program folder named bin. The rows show the rule. A KSVSAVE_32
 * folder beside the program makes bin the data folder. Failing that, share/ksvsave is chosen when
 * it is a directory. Otherwise bin is used. The last test checks the form without an argument,
 * which starts from globalState().ProgramPath.
 */
#include "common/DataFiles.h"
#include "common/GlobalState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Lays out a small program tree below a temporary prefix: the entries of
// `layout` are folders (ending in "/") or empty files, relative to the prefix.
class TestDataFiles : public QObject
{
    Q_OBJECT

    static bool build(const QString& prefix, const QStringList& layout)
    {
        QDir root(prefix);
        for (const QString& entry : layout) {
            // An entry ending in a slash is a folder, and mkpath also creates its parents.
            if (entry.endsWith(QLatin1Char('/'))) {
                if (!root.mkpath(entry))
                    return false;
                continue;
            }
            // The file's parent folders are made first. A failure here shows up as the open below
            // failing.
            root.mkpath(QFileInfo(entry).path());
            QFile file(root.filePath(entry));
            // Opening for writing creates the file empty, and the QFile closes it at the end of
            // the loop pass.
            if (!file.open(QIODevice::WriteOnly))
                return false;
        }
        return true;
    }

private Q_SLOTS:
    void folderForLayout_data()
    {
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<QString>("expected"); // relative to the prefix
        // A brochure is there too, but the rows further down show that the KSVSAVE_32 folder alone
        // decides.
        QTest::newRow("build tree: data beside the program")
            << QStringList{"bin/KSVSAVE_32/", "bin/KestrovaBrochure.pdf"} << "bin";
        QTest::newRow("beside the program wins over share")
            << QStringList{"bin/KSVSAVE_32/", "share/ksvsave/KSVSAVE_32/"} << "bin";
        QTest::newRow("installed: data in share")
            << QStringList{"bin/", "share/ksvsave/KSVSAVE_32/", "share/ksvsave/KestrovaBrochure.pdf"}
            << "share/ksvsave";
        QTest::newRow("a brochure alone beside the program does not make it the data folder")
            << QStringList{"bin/KestrovaBrochure.pdf", "share/ksvsave/KSVSAVE_32/"} << "share/ksvsave";
        // KSVSAVE_32 is a file here, so it does not count. share/ksvsave is still chosen because
        // it is a directory, even without KSVSAVE_32 inside.
        QTest::newRow("a file named like the help folder is no help folder")
            << QStringList{"bin/KSVSAVE_32", "share/ksvsave/"} << "share/ksvsave";
        QTest::newRow("nothing anywhere: the program folder") << QStringList{"bin/"} << "bin";
        QTest::newRow("share/ksvsave that is a file: the program folder")
            << QStringList{"bin/", "share/ksvsave"} << "bin";
    }
    void folderForLayout()
    {
        QFETCH(QStringList, layout);
        QFETCH(QString, expected);
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        QVERIFY(build(prefix.path(), layout));
        // Both sides are full paths below the prefix, and the program folder passed in is always
        // prefix/bin.
        QCOMPARE(ProgramDataFolder(prefix.filePath("bin")), prefix.filePath(expected));
    }

    void runningProgramUsesItsProgramPath()
    {
        QTemporaryDir prefix;
        QVERIFY(build(prefix.path(), {"bin/", "share/ksvsave/KSVSAVE_32/"}));
        // Sets ProgramPath to the temporary tree, then restores the build's binary folder and
        // checks that this folder resolves to itself.
        globalState().ProgramPath = prefix.filePath("bin");
        QCOMPARE(ProgramDataFolder(), prefix.filePath("share/ksvsave"));
        globalState().ProgramPath = QStringLiteral(KSV_BIN_DIR);
        QCOMPARE(ProgramDataFolder(), QStringLiteral(KSV_BIN_DIR));
    }
};

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
