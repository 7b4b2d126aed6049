#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// The shape of the sources that keeps them easy to change: the files of the
// application shell include each other without going round in a circle.

namespace {

// The files of `folder` as units (Name.h and Name.cpp are one unit), each with
// the units of the same folder that it includes as "<prefix>Name.h".
QMap<QString, QSet<QString>> includeGraph(const QString& folder, const QString& prefix)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QMap<QString, QSet<QString>> graph;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files);
    for (const QFileInfo& file : files) {
        const QString unit = file.completeBaseName();
        QSet<QString>& uses = graph[unit];
        QFile f(file.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = include.globalMatch(text); it.hasNext();) {
            const QString name = it.next().captured(1);
            if (!name.startsWith(prefix))
                continue;
            const QString used = QFileInfo(name).completeBaseName();
            if (used != unit)
                uses.insert(used);
        }
    }
    return graph;
}

// One circle of units, "A -> B -> A", or empty when there is none.
QString findCycle(const QMap<QString, QSet<QString>>& graph)
{
    enum class Mark
    {
        Unvisited,
        OnPath,
        Done
    };
    QMap<QString, Mark> marks;
    QStringList path;
    std::function<QString(const QString&)> visit = [&](const QString& unit) -> QString {
        marks[unit] = Mark::OnPath;
        path << unit;
        QStringList next(graph.value(unit).begin(), graph.value(unit).end());
        next.sort();
        for (const QString& used : next) {
            const Mark m = marks.value(used, Mark::Unvisited);
            if (m == Mark::OnPath)
                return (path.mid(path.indexOf(used)) << used).join(QStringLiteral(" -> "));
            if (m == Mark::Unvisited) {
                const QString cycle = visit(used);
                if (!cycle.isEmpty())
                    return cycle;
            }
        }
        path.removeLast();
        marks[unit] = Mark::Done;
        return QString();
    };
    for (auto it = graph.begin(); it != graph.end(); ++it)
        if (marks.value(it.key(), Mark::Unvisited) == Mark::Unvisited) {
            const QString cycle = visit(it.key());
            if (!cycle.isEmpty())
                return cycle;
        }
    return QString();
}

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class TestSourceLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The check itself, on a small folder: a main window that includes the
    // forms registry, which includes the main window.
    void circleIsFound()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("Main.h"), "#pragma once\n#include <QWidget>\n");
        writeFile(dir.filePath("Main.cpp"), "#include \"app/Main.h\"\n#include \"app/Registry.h\"\n");
        writeFile(dir.filePath("Registry.h"), "#pragma once\n");
        writeFile(dir.filePath("Registry.cpp"),
                  "#include \"app/Registry.h\"\n  #  include \"app/Main.h\"\n#include \"common/Main.h\"\n");
        writeFile(dir.filePath("Help.cpp"), "#include \"app/Main.h\"\n");
        const QString cycle = findCycle(includeGraph(dir.path(), "app/"));
        QCOMPARE(cycle, "Main -> Registry -> Main");

        writeFile(dir.filePath("Registry.cpp"), "#include \"app/Registry.h\"\n#include \"common/Main.h\"\n");
        QCOMPARE(findCycle(includeGraph(dir.path(), "app/")), QString());
    }

    // The shell's files: the Shell includes the forms, the forms include
    // none of the Shell's files and no form includes another that includes
    // it back.
    void noCircleOfIncludesInTheShell()
    {
        const QString path = QStringLiteral(KSV_SOURCE_DIR "/src/app");
        const auto graph = includeGraph(path, QStringLiteral("app/"));
        QVERIFY2(graph.contains(QStringLiteral("Shell")) && graph.contains(QStringLiteral("TForm1")),
                 qPrintable(path));
        const QString cycle = findCycle(graph);
        QVERIFY2(cycle.isEmpty(), qPrintable(cycle));
        QVERIFY(!graph.value(QStringLiteral("TForm1")).contains(QStringLiteral("Shell")));
    }
};

QTEST_GUILESS_MAIN(TestSourceLayout)
#include "tst_sourcelayout.moc"
