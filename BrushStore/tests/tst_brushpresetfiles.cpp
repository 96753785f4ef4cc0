// The shipped preset files that the build writes into the resource folder:
// one per brush tool, each the three default brushes in kind-id order.
#include "BrushStoreFixture.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtTest/QTest>

using BrushStoreTest::LoadedBrushStore;

// Rebuilds in memory the bytes that a shipped preset file should hold and compares them with the
// file on disk, one data row per file name. The expected bytes start with the manager tag; then,
// for each kind, the kind id goes in as a QDataStream string, followed by the record that a newly
// made brush writes to the same buffer. A change to the defaults, the record layout or the order
// of the kinds fails here until the files match again.
class tst_brushpresetfiles : public QObject
{
    Q_OBJECT

private slots:
    void shippedFiles_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"brushtool_brushes.pre", "erasertool_brushes.pre", "stamptool_brushes.pre",
                                 "blurtool_brushes.pre", "dodgetool_brushes.pre", "burntool_brushes.pre",
                                 "spothealingtool.pre"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void shippedFiles()
    {
        QFETCH(QString, name);
        LoadedBrushStore store;
        QByteArray expected("VNBrushPresetManager 1.00000");
        QBuffer buffer(&expected);
        // Append puts the write position after the 28 bytes of the tag; without it the first kind
        // id would land on top of them.
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        for (const QString& kind : {BrushStoreTest::RoundKind, BrushStoreTest::PixmapKind, BrushStoreTest::SoftRoundKind})
        {
            QDataStream stream(&buffer);
            stream << kind;
            QVERIFY(store.Make(kind)->Serialize(&buffer));
        }
        buffer.close();
        QFile file(QStringLiteral(BRUSHSTORE_SETTINGS_DIR "/") + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray actual = file.readAll();
        // If one side is a prefix of the other, this stops at the shorter length and that side's
        // hex is empty.
        int first = 0;
        while (first < qMin(actual.size(), expected.size()) && actual.at(first) == expected.at(first))
            ++first;
        QVERIFY2(actual == expected, qPrintable(QStringLiteral("sizes %1 and %2, first difference at %3: %4 / %5")
                                                    .arg(actual.size())
                                                    .arg(expected.size())
                                                    .arg(first)
                                                    .arg(QString::fromLatin1(actual.mid(first, 16).toHex()))
                                                    .arg(QString::fromLatin1(expected.mid(first, 16).toHex()))));
    }
};

VARNEX_TEST_MAIN(tst_brushpresetfiles)
#include "tst_brushpresetfiles.moc"
