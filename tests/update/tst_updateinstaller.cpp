/*
 * Tests UpdateInstaller against a fresh temporary program folder for each test. init writes three
 * old files and points the installer at the folder, and cleanup deletes it. Each test calls
 * prepareStaging, writes new content into staged slots with stage, and passes install a list of
 * staged file and relative target pairs; it then checks the folder with filesBelow. Because init
 * verifies that the staging folder lies inside the program folder, tests call removeStaging before
 * listing files, or the staged files would be counted too. The tests cover a normal install,
 * rollback, a blocked staging path, recovery after a forked child is killed, and the unsafeTarget
 * path checks.
 */
#include "TestUpdateServer.h"
#include "update/UpdateInstaller.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every file below `folder`, relative to it.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // QDir::Hidden lists dot-named entries too, so a hidden folder left behind would show up and
    // break the comparisons.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // Sorting makes the result independent of iteration order, so it can be compared with the
    // sorted literal lists in the tests.
    files.sort();
    return files;
}

} // namespace

// The installer on its own, on a temporary program folder: no server, no
// download, only staged files put in place.
class TestUpdateInstaller : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_program;
    // One test object serves every test function, so this installer outlives each test; init calls
    // setProgramFolder again for every new temporary folder.
    UpdateInstaller m_installer;

    // Stages `data` as the update's file number `index`.
    QString stage(int index, const QByteArray& data)
    {
        // The path comes from the installer, so the test never builds staging paths itself. Every
        // caller here stages only after prepareStaging.
        const QString path = m_installer.stagedFile(index);
        writeFile(path, data);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        // A new QTemporaryDir for each test keeps tests from seeing each other's files. The three
        // files written here are the old version that every check compares against.
        m_program = std::make_unique<QTemporaryDir>();
        writeFile(m_program->filePath("ksvsave"), "old program");
        writeFile(m_program->filePath("help/index.html"), "<html>old help</html>");
        writeFile(m_program->filePath("brochure.pdf"), "%PDF old brochure");
        m_installer.setProgramFolder(m_program->path());
        QVERIFY(m_installer.StagingFolder().startsWith(m_program->path() + QLatin1Char('/')));
    }

    void cleanup() { m_program.reset(); }

    void installReplacesAndAddsFiles()
    {
        // The later check masks the permissions with these owner bits only, so extra group or
        // other bits on the new file do not matter.
        const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QVERIFY(QFile::setPermissions(m_program->filePath("ksvsave"), executable));
        QVERIFY(m_installer.prepareStaging());
        const QList<UpdateInstaller::Item> items{
            {stage(0, "new program"), QStringLiteral("ksvsave")},
            {stage(1, "<html>new help</html>"), QStringLiteral("help/index.html")},
            {stage(2, "%PDF dryer"), QStringLiteral("brochures/new/dryer.pdf")},
        };
        // The folders brochures/new do not exist yet, so this install has to create them for the
        // third item.
        QVERIFY(m_installer.install(items));
        QCOMPARE(readFile(m_program->filePath("ksvsave")), QByteArray("new program"));
        QCOMPARE(readFile(m_program->filePath("help/index.html")), QByteArray("<html>new help</html>"));
        QCOMPARE(readFile(m_program->filePath("brochures/new/dryer.pdf")), QByteArray("%PDF dryer"));
        // brochure.pdf is not in the list, so it must keep its old content.
        QCOMPARE(readFile(m_program->filePath("brochure.pdf")), QByteArray("%PDF old brochure"));
        // A replaced program stays a program.
        QCOMPARE(QFile::permissions(m_program->filePath("ksvsave")) & executable, executable);
        // The staged files were moved, and no backup is left behind.
        m_installer.removeStaging();
        // Exactly the four target files remain: no staged file, no backup and no staging folder.
        QCOMPARE(filesBelow(m_program->path()),
                 (QStringList{"brochure.pdf", "brochures/new/dryer.pdf", "help/index.html", "ksvsave"}));
    }

    // The files go in the order given; the last one cannot be put in place
    // after the others were, and the program folder is restored as it was.
    void failedReplacementRollsBack_data()
    {
        QTest::addColumn<QString>("fault");
        // A non-empty folder at 'ksvsave' blocks the last item even though the three before it can
        // be placed.
        QTest::newRow("a folder where the file goes") << "folder";
        // Deleting the last staged file makes the fourth item fail after three replacements.
        QTest::newRow("the staged file is gone") << "unstaged";
    }
    void failedReplacementRollsBack()
    {
        QFETCH(QString, fault);
        QVERIFY(m_installer.prepareStaging());
        QList<UpdateInstaller::Item> items{
            {stage(0, "%PDF new brochure"), QStringLiteral("brochure.pdf")},
            {stage(1, "new table"), QStringLiteral("data/tables/table.dat")},
            {stage(2, "<html>new help</html>"), QStringLiteral("help/index.html")},
            {stage(3, "new program"), QStringLiteral("ksvsave")},
        };
        if (fault == "folder") {
            QVERIFY(QFile::remove(m_program->filePath("ksvsave")));
            writeFile(m_program->filePath("ksvsave/inside.txt"), "in the way");
        } else {
            // items[3] is the last item, so the failure comes after the brochure, the table and
            // the help file were placed.
            QVERIFY(QFile::remove(items[3].stagedFile));
        }

        // A failed install must return false; the checks below verify what it undid.
        QVERIFY(!m_installer.install(items));
        m_installer.removeStaging();
        QCOMPARE(readFile(m_program->filePath("brochure.pdf")), QByteArray("%PDF old brochure"));
        QCOMPARE(readFile(m_program->filePath("help/index.html")), QByteArray("<html>old help</html>"));
        // In the folder case the blocking folder is kept as the test made it, so the expected
        // listing has ksvsave/inside.txt in place of ksvsave.
        const QString program =
            fault == "folder" ? QStringLiteral("ksvsave/inside.txt") : QStringLiteral("ksvsave");
        QCOMPARE(readFile(m_program->filePath(program)),
                 fault == "folder" ? QByteArray("in the way") : QByteArray("old program"));
        // The new file and the folders made for it are gone, and so are the
        // backups.
        QVERIFY(!QFileInfo::exists(m_program->filePath("data")));
        QCOMPARE(filesBelow(m_program->path()), (QStringList{"brochure.pdf", "help/index.html", program}));
    }

    // Whatever stands where the staging folder goes (left by anyone) is
    // removed itself: what a link leads to is neither emptied nor written.
    void somethingInPlaceOfTheStagingFolder_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a link to a folder") << "link";
        QTest::newRow("a file") << "file";
    }
    void somethingInPlaceOfTheStagingFolder()
    {
        QFETCH(QString, what);
        QTemporaryDir outside;
        writeFile(outside.filePath("keep.txt"), "keep me");
        // On Unix QFile::link makes a symbolic link at the staging path that leads to the outside
        // folder.
        if (what == "link")
            QVERIFY(QFile::link(outside.path(), m_installer.StagingFolder()));
        else
            writeFile(m_installer.StagingFolder(), "a file");

        QVERIFY(m_installer.prepareStaging());
        const QFileInfo staging(m_installer.StagingFolder());
        // prepareStaging must replace the link or file with a real, empty folder.
        QVERIFY(staging.isDir() && !staging.isSymLink());
        QVERIFY(QDir(staging.filePath()).isEmpty());
        QVERIFY(m_installer.install({{stage(0, "new program"), QStringLiteral("ksvsave")}}));
        m_installer.removeStaging();

        // keep.txt is still the only file outside, with its old content, so nothing was deleted or
        // written through the link.
        QCOMPARE(filesBelow(outside.path()), QStringList{"keep.txt"});
        QCOMPARE(readFile(outside.filePath("keep.txt")), QByteArray("keep me"));
        QCOMPARE(readFile(m_program->filePath("ksvsave")), QByteArray("new program"));
        // Both checks are needed because QFileInfo::exists follows links and is false for a
        // dangling one; isSymLink also catches a link left behind.
        QVERIFY(!QFileInfo::exists(m_installer.StagingFolder()) &&
                !QFileInfo(m_installer.StagingFolder()).isSymLink());
    }

    // Where a file may go is decided by the folders as they are on disk.
    // The install is cut short (the process dies between two replacements,
    // or after the last one); at the next start the journal it left makes
    // the program folder wholly the old or wholly the new version.
    void interruptedInstallIsRecovered_data()
    {
        QTest::addColumn<int>("killedAfter"); // files in place when the process dies
        QTest::addColumn<bool>("complete");   // ... after the install was marked complete
        QTest::addColumn<int>("recovery");
        // With killedAfter 1 and complete false, the child dies right after ksvsave is replaced,
        // with two items still to go.
        QTest::newRow("between the first and second file") << 1 << false << int(InstallRecovery::RolledBack);
        QTest::newRow("after the last file") << 3 << false << int(InstallRecovery::RolledBack);
        QTest::newRow("after the install was complete") << 3 << true << int(InstallRecovery::Completed);
    }
    void interruptedInstallIsRecovered()
    {
        QFETCH(int, killedAfter);
        QFETCH(bool, complete);
        QFETCH(int, recovery);
        // No journal exists before the install, so recovery must report Nothing.
        QCOMPARE(int(RecoverInterruptedInstall(m_program->path())), int(InstallRecovery::Nothing));
        QVERIFY(m_installer.prepareStaging());
        const QList<UpdateInstaller::Item> items{
            {stage(0, "new program"), QStringLiteral("ksvsave")},
            {stage(1, "%PDF dryer"), QStringLiteral("brochures/new/dryer.pdf")},
            {stage(2, "<html>new help</html>"), QStringLiteral("help/index.html")},
        };
        // The child can exit with status 0 only here, so install must call this handler with
        // exactly (killedAfter, complete) for the row to pass.
        m_installer.setStepHandler([&](int placed, bool done) {
            if (placed == killedAfter && done == complete)
                _exit(0); // dies on the spot: no clean-up, no rollback
        });
        // Flushing before fork keeps buffered test output from being written twice, once by each
        // process.
        fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            m_installer.install(items);
            // _exit skips destructors, so the child's copy of m_program does not delete the
            // temporary folder the parent still checks.
            _exit(1); // the install was not cut short
        }
        int status = -1;
        QVERIFY(waitpid(pid, &status, 0) == pid);
        // Exit status 1 would mean install returned without reaching the row's step.
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // The staging folder is still there because the child died before any clean-up.
        QVERIFY(QFileInfo::exists(m_installer.StagingFolder()));

        // Recovery runs in the parent, as a next start would, and must report the row's result.
        QCOMPARE(int(RecoverInterruptedInstall(m_program->path())), recovery);
        if (recovery == int(InstallRecovery::Completed)) {
            QCOMPARE(filesBelow(m_program->path()),
                     (QStringList{"brochure.pdf", "brochures/new/dryer.pdf", "help/index.html", "ksvsave"}));
            QCOMPARE(readFile(m_program->filePath("ksvsave")), QByteArray("new program"));
            QCOMPARE(readFile(m_program->filePath("help/index.html")), QByteArray("<html>new help</html>"));
        } else {
            QCOMPARE(filesBelow(m_program->path()),
                     (QStringList{"brochure.pdf", "help/index.html", "ksvsave"}));
            QCOMPARE(readFile(m_program->filePath("ksvsave")), QByteArray("old program"));
            QCOMPARE(readFile(m_program->filePath("help/index.html")), QByteArray("<html>old help</html>"));
            // The folders the install made for dryer.pdf go as well in a rollback.
            QVERIFY(!QFileInfo::exists(m_program->filePath("brochures")));
        }
        // A second recovery finds nothing to do, so recovery removes its journal.
        QCOMPARE(int(RecoverInterruptedInstall(m_program->path())), int(InstallRecovery::Nothing));
    }

    void unsafeTargets_data()
    {
        // trap picks how the folder is altered first: 'out' makes help a link to a folder outside,
        // 'inside' adds docs as a link to help, 'gone' points the installer at a folder that does
        // not exist.
        QTest::addColumn<QString>("trap");
        QTest::addColumn<QString>("installPath");
        // safe means unsafeTarget must return an empty reason.
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain file") << ""
                                    << "ksvsave" << true;
        QTest::newRow("new folders") << ""
                                     << "brochures/new/dryer.pdf" << true;
        QTest::newRow("replace through a link leading out") << "out"
                                                            << "help/index.html" << false;
        QTest::newRow("new file in a link leading out") << "out"
                                                        << "help/new.html" << false;
        QTest::newRow("new folder in a link leading out") << "out"
                                                          << "help/a/b.html" << false;
        QTest::newRow("link staying inside") << "inside"
                                             << "docs/index.html" << true;
        // A target named like a backup is refused; the next row shows an upper-case spelling in a
        // folder name is refused too.
        QTest::newRow("backup name of a file") << ""
                                               << "ksvsave.ksvsave-old" << false;
        QTest::newRow("backup name of a folder") << ""
                                                 << "help.KSVSAVE-OLD/x" << false;
        // A target inside the staging folder is refused.
        QTest::newRow("staging folder") << ""
                                        << ".ksvsave-update/0" << false;
        QTest::newRow("program folder gone") << "gone"
                                             << "ksvsave" << false;
    }
    void unsafeTargets()
    {
        QFETCH(QString, trap);
        QFETCH(QString, installPath);
        QFETCH(bool, safe);
        QTemporaryDir outside;
        if (trap == "out") {
            QVERIFY(QDir(m_program->filePath("help")).removeRecursively());
            QVERIFY(QFile::link(outside.path(), m_program->filePath("help")));
        } else if (trap == "inside") {
            // docs leads to help, which is inside the program folder, so writing through it is
            // allowed.
            QVERIFY(QFile::link(m_program->filePath("help"), m_program->filePath("docs")));
        } else if (trap == "gone") {
            m_installer.setProgramFolder(m_program->filePath("no such folder"));
        }
        // QVERIFY2 prints the returned reason when the expectation fails.
        const QString why = m_installer.unsafeTarget(installPath);
        QVERIFY2(why.isEmpty() == safe, qPrintable(why));
    }
};

// QTEST_GUILESS_MAIN makes a QCoreApplication and runs each private slot as a test, with init
// before it and cleanup after it.
QTEST_GUILESS_MAIN(TestUpdateInstaller)
#include "tst_updateinstaller.moc"
