#include "DocumentFixture.h"
#include "KLChannelModel.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "StubDocument.h"

#include <QtGui/QPixmap>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>

#include <memory>

namespace
{
// A document of another native format than RGBA: its channel model lists CMYK
// rows. It keeps a list of extra channel names and announces their changes as
// a document does; everything else answers nothing.
class ChannelTestOtherFormatDocument : public StubDocument
{
public:
    ChannelTestOtherFormatDocument() : StubDocument(1) {}

    QSize GetSize() const override { return QSize(64, 64); }
    int GetChannelsCount() const override { return m_names.size(); }
    // An index past the end gives an empty name.
    QString GetChannelName(uint channelIndex) const override { return m_names.value(int(channelIndex)); }
    // An index equal to the number of channels appends, and a larger one is refused without a
    // signal. The list changes before the signal goes out, so a listener that asks for the count
    // or the name already gets the new ones.
    bool InsertChannel(const QString& name, uint channelIndex) override
    {
        if (int(channelIndex) > m_names.size())
            return false;
        m_names.insert(int(channelIndex), name);
        emit ChannelInserted(channelIndex);
        return true;
    }
    // Here the index must be below the count, since there has to be a channel to remove. Again the
    // list is changed first and announced afterwards.
    bool DeleteChannel(uint channelIndex) override
    {
        if (int(channelIndex) >= m_names.size())
            return false;
        m_names.removeAt(int(channelIndex));
        emit ChannelDeleted(channelIndex);
        return true;
    }
    bool SetChannelName(uint channelIndex, const QString& name) override
    {
        if (int(channelIndex) >= m_names.size())
            return false;
        m_names[int(channelIndex)] = name;
        emit ChannelNameChanged(channelIndex, name);
        return true;
    }
    QImage MakeChannelThumbnail(uint, const QSize& size) const override
    {
        QImage thumbnail(size, QImage::Format_ARGB32);
        thumbnail.fill(Qt::white);
        return thumbnail;
    }

private:
    QStringList m_names;
};

// The check states of all rows as a string of 0 and 1, row 0 first.
QString ChannelTestChecks(const KLChannelModel& model)
{
    QString checks;
    for (int row = 0; row < model.rowCount(); ++row)
        checks += model.IsVisible(model.index(row, 0)) ? QLatin1Char('1') : QLatin1Char('0');
    return checks;
}

// A factory document (native format 0) or one of the other format, with
// extraChannels extra channels, and a model tester on its channel model for as
// long as it lives.
class ChannelTestDocument
{
public:
    ChannelTestDocument(DocumentFixture& fixture, int format, int extraChannels)
    {
        if (format == 0)
        {
            m_document = fixture.Create();
        }
        else
        {
            m_own.reset(new ChannelTestOtherFormatDocument);
            m_document = m_own.get();
        }
        // The tester is attached before the extra channels are inserted, so it also watches these
        // insertions. In this mode a broken model rule counts as a test failure.
        m_tester.reset(new QAbstractItemModelTester(Model(), QAbstractItemModelTester::FailureReportingMode::QtTest));
        for (int k = 0; k < extraChannels; ++k)
            m_document->InsertChannel(QStringLiteral("Alpha %1").arg(k + 1), uint(k));
    }
    // The tester watches a model that belongs to the document, so it has to go before m_own does.
    // A factory document is left to the fixture.
    ~ChannelTestDocument() { m_tester.reset(); }

    KLDocumentInterface* Document() const { return m_document; }
    KLChannelModel* Model() const { return m_document->GetChannelModel(); }

private:
    std::unique_ptr<ChannelTestOtherFormatDocument> m_own;
    KLDocumentInterface* m_document = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};
} // namespace

class TestChannelModel : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();

    void mainRows_data();
    void mainRows();
    void visibilitySequences_data();
    void visibilitySequences();
    void onlyVisibleExtraChannelDeleted_data();
    void onlyVisibleExtraChannelDeleted();
    void extraChannelRows();
    void textsFlagsAndInvalidIndexes();
    void thumbnailSizes_data();
    void thumbnailSizes();
    void compositeThumbnails();
    void filterReadOnOtherThreads();
};

void TestChannelModel::cleanupTestCase()
{
    // Work on pool threads may outlast the test that started it, so the pool is emptied before the
    // test program ends.
    QThreadPool::globalInstance()->waitForDone();
}

void TestChannelModel::mainRows_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("shortcutTexts");
    QTest::addColumn<QStringList>("keys");

    // Row r answers to the digit r + 2, so the composite has Ctrl+2 and red Ctrl+3. The RGB model
    // writes "Cmd" in the visible text while its key sequences use Ctrl, so text and keys are
    // compared separately.
    QTest::newRow("RGB") << 0 << int(KLChannelModel::RGB) << QStringList{"RGB", "Red", "Green", "Blue"}
                         << QStringList{"Cmd + 2", "Cmd + 3", "Cmd + 4", "Cmd + 5"}
                         << QStringList{"Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5"};
    QTest::newRow("CMYK") << 1 << int(KLChannelModel::CMYK)
                          << QStringList{"CMYK", "Cyan", "Magenta", "Yellow", "Black"}
                          << QStringList{"Ctrl + 2", "Ctrl + 3", "Ctrl + 4", "Ctrl + 5", "Ctrl + 6"}
                          << QStringList{"Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5", "Ctrl+6"};
}

// Every main row is shown, with its name, shortcut and a black thumbnail (a
// QImage for RGB, a QPixmap for CMYK); everything shown means no filter.
void TestChannelModel::mainRows()
{
    QFETCH(int, format);
    QFETCH(int, type);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, shortcutTexts);
    QFETCH(QStringList, keys);
    DocumentFixture fixture;
    ChannelTestDocument document(fixture, format, 0);
    KLChannelModel& model = *document.Model();

    QCOMPARE(model.GetDocument(), document.Document());
    QCOMPARE(int(model.GetModelType()), type);
    QCOMPARE(model.GetCompositeChannelsCount(), texts.size());
    QCOMPARE(model.rowCount(), texts.size());
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.VisibleCount(), texts.size());
    QCOMPARE(model.CurrentFilter().GetChannelFilter(), KLRGBChannelFilter::ShowAll);
    for (int row = 0; row < texts.size(); ++row)
    {
        const QModelIndex channel = model.index(row, 0);
        QCOMPARE(model.GetText(channel), texts[row]);
        // The role answers with a bool, not with a Qt::CheckState value.
        QCOMPARE(channel.data(Qt::CheckStateRole), QVariant(true));
        QCOMPARE(channel.data(KLChannelModel::ShortcutTextRole).toString(), shortcutTexts[row]);
        QCOMPARE(model.GetShortcut(channel), QKeySequence(keys[row]));
        // Main rows are not editable, as their names cannot be changed.
        QCOMPARE(int(model.flags(channel)), int(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        const QVariant thumbnail = channel.data(Qt::DecorationRole);
        QImage picture;
        if (format == 0)
        {
            // The type is checked before the value is taken, because QVariant converts between
            // QImage and QPixmap and value() alone would hide the difference.
            QCOMPARE(thumbnail.userType(), int(QMetaType::QImage));
            picture = thumbnail.value<QImage>();
        }
        else
        {
            QCOMPARE(thumbnail.userType(), int(QMetaType::QPixmap));
            picture = thumbnail.value<QPixmap>().toImage();
        }
        QCOMPARE(picture.size(), QSize(128, 128));
        QCOMPARE(picture.pixel(64, 64), qRgb(0, 0, 0));
    }
}

void TestChannelModel::visibilitySequences_data()
{
    // Each step: "<action> <argument> -> <result> <check states> <filter>".
    // Actions: hide and show go through SetVisible, check and uncheck through
    // setData with the check state role, novalue gives setData a QVariant
    // without a value, trigger calls OnTrigger with a key sequence (its result
    // is whether the visibility changed). VisibilityChanged comes once for
    // every successful step and never otherwise.
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("extraChannels");
    QTest::addColumn<QStringList>("steps");

    // Hiding a colour takes the composite off too: from 1111, hiding row 1 gives 0011. The last
    // number is the filter: 0 shows everything, 1, 2 and 3 stand for blue, green or red hidden,
    // and 4, 5 and 6 for red, green or blue alone.
    QTest::newRow("RGB: hide red, then green") << 0 << 0
        << QStringList{"hide 1 -> 1 0011 3", "hide 2 -> 1 0001 6"};
    // One row has to stay visible. With 0001, both SetVisible and setData refuse to hide blue, and
    // no signal comes.
    QTest::newRow("RGB: the only visible row stays") << 0 << 0
        << QStringList{"hide 1 -> 1 0011 3", "hide 2 -> 1 0001 6", "hide 3 -> 0 0001 6", "uncheck 3 -> 0 0001 6"};
    // The composite goes off as a result of hiding a colour and cannot be switched off by itself.
    QTest::newRow("RGB: the composite is not hidden directly") << 0 << 0
        << QStringList{"hide 0 -> 0 1111 0", "uncheck 0 -> 0 1111 0"};
    QTest::newRow("RGB: hide each single channel") << 0 << 0
        << QStringList{"hide 3 -> 1 0110 1", "show 3 -> 1 1111 0", "uncheck 2 -> 1 0101 2", "check 2 -> 1 1111 0"};
    QTest::newRow("RGB: red and green alone as grey") << 0 << 0
        << QStringList{"hide 2 -> 1 0101 2", "hide 3 -> 1 0100 4", "show 2 -> 1 0110 1", "hide 1 -> 1 0010 5"};
    QTest::newRow("RGB: showing the composite shows all") << 0 << 0
        << QStringList{"hide 1 -> 1 0011 3", "hide 2 -> 1 0001 6", "show 0 -> 1 1111 0"};
    // The composite comes back by itself once all three colours are on: 0101 becomes 1111, not
    // 0111.
    QTest::newRow("RGB: the last colour shown shows the composite") << 0 << 0
        << QStringList{"hide 1 -> 1 0011 3", "hide 2 -> 1 0001 6", "show 1 -> 1 0101 2", "show 2 -> 1 1111 0"};
    // Showing a row that is already shown counts as a success and emits the signal, although no
    // check state changes.
    QTest::newRow("RGB: showing a shown row") << 0 << 0
        << QStringList{"show 2 -> 1 1111 0", "check 0 -> 1 1111 0"};
    // A variant without a value is refused and not read as false. Otherwise the first step would
    // hide red.
    QTest::newRow("RGB: a value-less variant") << 0 << 0
        << QStringList{"novalue 1 -> 0 1111 0", "hide 1 -> 1 0011 3", "novalue 1 -> 0 0011 3"};
    // A trigger toggles the row that has its shortcut: Ctrl+3 hides red and later shows it again.
    // Ctrl+9 belongs to no row, and Ctrl+2 would have to hide the composite, which is refused.
    QTest::newRow("RGB: triggers") << 0 << 0
        << QStringList{"trigger Ctrl+3 -> 1 0011 3", "trigger Ctrl+9 -> 0 0011 3", "trigger Ctrl+3 -> 1 1111 0",
                       "trigger Ctrl+2 -> 0 1111 0", "trigger Ctrl+5 -> 1 0110 1"};
    // Hiding an extra channel leaves the composite on. Once the last colour is hidden the filter
    // returns from 6 to 0, since no colour is left to single out. Row 5 is then the only visible
    // row and stays until row 4 is shown. Showing the composite brings back the main rows but not
    // the hidden extra row 5, hence 111110.
    QTest::newRow("RGB: extra channels take no part in the filter") << 0 << 2
        << QStringList{"hide 4 -> 1 111101 0", "hide 1 -> 1 001101 3", "hide 2 -> 1 000101 6",
                       "hide 3 -> 1 000001 0", "hide 5 -> 0 000001 0", "show 4 -> 1 000011 0",
                       "hide 5 -> 1 000010 0", "show 0 -> 1 111110 0"};
    QTest::newRow("CMYK: hide cyan, then magenta") << 1 << 0
        << QStringList{"hide 1 -> 1 00111 3", "hide 2 -> 1 00011 6"};
    // Black is a main row, so hiding it takes the composite off, yet the filter stays 0. Hiding
    // yellow as well gives 1, the value for the third colour, whether black is shown or not.
    QTest::newRow("CMYK: black takes no part in the filter") << 1 << 0
        << QStringList{"hide 4 -> 1 01110 0", "hide 3 -> 1 01100 1", "show 4 -> 1 01101 1", "show 3 -> 1 11111 0"};
    // With cyan, magenta and yellow hidden, the filter falls back to 0 and black is the last
    // visible row. Hiding the composite is refused even when it is already off, but showing it
    // restores everything.
    QTest::newRow("CMYK: the only visible row stays") << 1 << 0
        << QStringList{"hide 1 -> 1 00111 3", "hide 2 -> 1 00011 6", "hide 3 -> 1 00001 0", "hide 4 -> 0 00001 0",
                       "hide 0 -> 0 00001 0", "show 0 -> 1 11111 0"};
    QTest::newRow("CMYK: cyan alone, the composite not hidden directly") << 1 << 0
        << QStringList{"hide 0 -> 0 11111 0", "uncheck 2 -> 1 01011 2", "uncheck 3 -> 1 01001 4",
                       "check 0 -> 1 11111 0"};
    QTest::newRow("CMYK: triggers") << 1 << 0
        << QStringList{"trigger Ctrl+6 -> 1 01110 0", "trigger Ctrl+6 -> 1 11111 0", "trigger Ctrl+4 -> 1 01011 2",
                       "trigger Ctrl+9 -> 0 01011 2"};
    // Row 5 is the extra channel here. Hiding or showing it affects neither the composite nor the
    // filter.
    QTest::newRow("CMYK: extra channels follow the main rows") << 1 << 1
        << QStringList{"hide 5 -> 1 111110 0", "hide 1 -> 1 001110 3", "show 5 -> 1 001111 3"};
}

void TestChannelModel::visibilitySequences()
{
    QFETCH(int, format);
    QFETCH(int, extraChannels);
    QFETCH(QStringList, steps);
    DocumentFixture fixture;
    ChannelTestDocument document(fixture, format, extraChannels);
    KLChannelModel& model = *document.Model();
    QSignalSpy changes(&model, &KLChannelModel::VisibilityChanged);

    for (const QString& step : steps)
    {
        const QStringList parts = step.split(QLatin1Char(' '));
        // Action, argument, arrow, result, check states and filter; parts[2] is the arrow and is
        // not read. Key sequences must be written without spaces, or the split would give more
        // parts.
        QCOMPARE(parts.size(), 6);
        const QString action = parts[0];
        // For a trigger the argument is no row number, and this index is not used.
        const QModelIndex channel = model.index(parts[1].toInt(), 0);
        const bool expectedResult = parts[3] == QLatin1String("1");
        bool result = false;
        if (action == QLatin1String("hide") || action == QLatin1String("show"))
            result = model.SetVisible(channel, action == QLatin1String("show"));
        else if (action == QLatin1String("check") || action == QLatin1String("uncheck"))
            result = model.setData(channel, action == QLatin1String("check"), Qt::CheckStateRole);
        else if (action == QLatin1String("novalue"))
            result = model.setData(channel, QVariant(), Qt::CheckStateRole);
        else if (action == QLatin1String("trigger"))
            model.OnTrigger(QKeySequence(parts[1]));
        else
            QFAIL(qPrintable(QStringLiteral("unknown action in \"%1\"").arg(step)));
        // OnTrigger gives no result to read, so the signal count stands in for one.
        if (action == QLatin1String("trigger"))
            result = changes.count() == 1;

        QVERIFY2(result == expectedResult, qPrintable(step));
        // A refused step must stay silent, and a successful one must not announce itself twice,
        // even when the composite changes along with a colour.
        QVERIFY2(changes.count() == (expectedResult ? 1 : 0), qPrintable(step));
        QVERIFY2(ChannelTestChecks(model) == parts[4],
                 qPrintable(QStringLiteral("%1: check states %2").arg(step, ChannelTestChecks(model))));
        QVERIFY2(int(model.CurrentFilter().GetChannelFilter()) == parts[5].toInt(),
                 qPrintable(QStringLiteral("%1: filter %2").arg(step).arg(int(model.CurrentFilter().GetChannelFilter()))));
        // The count includes the composite row.
        QCOMPARE(model.VisibleCount(), parts[4].count(QLatin1Char('1')));
        // Emptied after every step, so that the counts above belong to one step alone.
        changes.clear();
    }
}

void TestChannelModel::onlyVisibleExtraChannelDeleted_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("allShown");
    QTest::newRow("RGB") << 0 << QStringLiteral("1111");
    QTest::newRow("CMYK") << 1 << QStringLiteral("11111");
}

// With every main row hidden, deleting the one visible extra channel shows the
// composite and all colour rows again, renews the filter and tells the views.
void TestChannelModel::onlyVisibleExtraChannelDeleted()
{
    QFETCH(int, format);
    QFETCH(QString, allShown);
    DocumentFixture fixture;
    ChannelTestDocument document(fixture, format, 2);
    KLChannelModel& model = *document.Model();
    const int mainCount = model.GetCompositeChannelsCount();

    // The first extra channel is hidden and the second stays visible, which is what allows the
    // last colour row to be hidden below.
    QVERIFY(model.SetVisible(model.index(mainCount, 0), false));
    // Starts at row 1 because the composite refuses to be hidden directly. It goes off with the
    // first colour.
    for (int row = 1; row < mainCount; ++row)
        QVERIFY(model.SetVisible(model.index(row, 0), false));
    QCOMPARE(ChannelTestChecks(model), QString(mainCount, QLatin1Char('0')) + QStringLiteral("01"));
    QCOMPARE(model.CurrentFilter().GetChannelFilter(), KLRGBChannelFilter::ShowAll);

    // A hidden extra channel goes without a change of visibility.
    QSignalSpy changes(&model, &KLChannelModel::VisibilityChanged);
    QVERIFY(document.Document()->DeleteChannel(0));
    QCOMPARE(changes.count(), 0);
    // The visible state moves up with its channel: "Alpha 2" was at main count + 1 and is now at
    // main count, still shown.
    QCOMPARE(ChannelTestChecks(model), QString(mainCount, QLatin1Char('0')) + QStringLiteral("1"));
    QCOMPARE(model.GetText(model.index(mainCount, 0)), QStringLiteral("Alpha 2"));

    // The remaining extra row cannot be hidden, but the document can still delete it. The model
    // then has no visible row left and must show the main rows itself, with a single signal.
    QVERIFY(!model.SetVisible(model.index(mainCount, 0), false));
    QVERIFY(document.Document()->DeleteChannel(0));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(model.rowCount(), mainCount);
    QCOMPARE(ChannelTestChecks(model), allShown);
    QCOMPARE(model.CurrentFilter().GetChannelFilter(), KLRGBChannelFilter::ShowAll);
}

// Rows of extra channels follow the document's insertions, deletions and
// renamings at main count + channel index.
void TestChannelModel::extraChannelRows()
{
    DocumentFixture fixture;
    ChannelTestDocument document(fixture, 0, 0);
    KLDocumentInterface* doc = document.Document();
    KLChannelModel& model = *document.Model();

    QVERIFY(doc->InsertChannel(QStringLiteral("B"), 0));
    // Inserting "A" at 0 moves "B" to 1, and "C" at 2 is appended. Rows 4, 5 and 6 are therefore
    // A, B and C.
    QVERIFY(doc->InsertChannel(QStringLiteral("A"), 0));
    QVERIFY(doc->InsertChannel(QStringLiteral("C"), 2));
    QCOMPARE(model.rowCount(), 7);
    const QModelIndex first = model.index(4, 0);
    QCOMPARE(model.GetText(first), QStringLiteral("A"));
    QCOMPARE(model.GetText(model.index(5, 0)), QStringLiteral("B"));
    QCOMPARE(model.GetText(model.index(6, 0)), QStringLiteral("C"));
    QCOMPARE(first.data(Qt::CheckStateRole), QVariant(true));
    // Extra rows have no shortcut, and the role answers with an empty string.
    QCOMPARE(first.data(KLChannelModel::ShortcutTextRole), QVariant(QString()));
    QVERIFY(model.GetShortcut(first).isEmpty());
    QCOMPARE(int(model.flags(first)), int(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable));
    QCOMPARE(model.CurrentFilter().GetChannelFilter(), KLRGBChannelFilter::ShowAll);

    // An empty trigger toggles no extra channel.
    QSignalSpy changes(&model, &KLChannelModel::VisibilityChanged);
    // The shortcuts of the three extra rows are empty too, so a plain comparison with the empty
    // sequence would match them.
    model.OnTrigger(QKeySequence());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(ChannelTestChecks(model), QStringLiteral("1111111"));

    // Channel 1 is row 5, after the four main rows.
    QVERIFY(doc->SetChannelName(1, QStringLiteral("Renamed")));
    QCOMPARE(model.GetText(model.index(5, 0)), QStringLiteral("Renamed"));

    // Removing channel 1 moves "C" from row 6 up to row 5.
    QVERIFY(doc->DeleteChannel(1));
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.GetText(model.index(5, 0)), QStringLiteral("C"));
    // Two channels are left, so index 5 is out of range although the model does have a row 5. The
    // document counts channels, not rows.
    QVERIFY(!doc->DeleteChannel(5));
    QCOMPARE(model.rowCount(), 6);
}

// Renaming reaches the document for extra channels only; invalid indexes and
// indexes of another model give nothing.
void TestChannelModel::textsFlagsAndInvalidIndexes()
{
    DocumentFixture fixture;
    ChannelTestDocument document(fixture, 0, 1);
    KLChannelModel& model = *document.Model();
    const QModelIndex red = model.index(1, 0);
    const QModelIndex blue = model.index(3, 0);
    const QModelIndex extra = model.index(4, 0);

    // The edit role is what a view uses to rename. Main rows refuse it both here and through
    // SetText, and the two roles tried below are refused as well.
    QVERIFY(!model.setData(red, QStringLiteral("Crimson"), Qt::EditRole));
    QVERIFY(!model.SetText(red, QStringLiteral("Crimson")));
    QCOMPARE(model.GetText(red), QStringLiteral("Red"));
    QVERIFY(!model.setData(red, QStringLiteral("Crimson"), Qt::DisplayRole));
    QVERIFY(!model.setData(red, QStringLiteral("tip"), Qt::ToolTipRole));

    QSignalSpy renamed(document.Document(), &KLDocumentInterface::ChannelNameChanged);
    QVERIFY(model.setData(extra, QStringLiteral("Mask copy"), Qt::EditRole));
    // The new name must be set in the document, which announces it. The model's text has to agree
    // with the document's channel 0, the channel of row 4.
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(model.GetText(extra), QStringLiteral("Mask copy"));
    QCOMPARE(document.Document()->GetChannelName(0), QStringLiteral("Mask copy"));
    QVERIFY(model.SetText(extra, QStringLiteral("Second")));
    QCOMPARE(model.GetText(extra), QStringLiteral("Second"));

    // 33 is selectable (1) plus enabled (32). An extra row adds editable (2), which makes 35.
    QCOMPARE(int(model.flags(blue)), 33);
    QCOMPARE(int(model.flags(extra)), 35);

    QStandardItemModel other(5, 1);
    // Row 9 does not exist, so model.index gives an invalid index. The last one is valid with a
    // row that both models have, so only the model it belongs to tells it apart.
    for (const QModelIndex& invalid : {QModelIndex(), model.index(9, 0), other.index(1, 0)})
    {
        QVERIFY(!model.IsVisible(invalid));
        QVERIFY(!model.SetVisible(invalid, false));
        QVERIFY(!model.setData(invalid, false, Qt::CheckStateRole));
        QVERIFY(!model.SetText(invalid, QStringLiteral("x")));
        QCOMPARE(model.GetText(invalid), QString());
        QVERIFY(model.GetShortcut(invalid).isEmpty());
        QCOMPARE(int(model.flags(invalid)), 0);
    }
    // None of the refused calls may have hidden a row on the way.
    QCOMPARE(ChannelTestChecks(model), QStringLiteral("11111"));
}

void TestChannelModel::thumbnailSizes_data()
{
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QSize>("thumbnail");
    // The longer side becomes 128 and the other follows in proportion, rounded down: 300 x 900
    // gives 128 * 300 / 900 = 42.67, so 42. Smaller canvases are enlarged, as 77 x 77 shows, and a
    // height of 1 in 1000 shrinks to 0.
    QTest::newRow("1000 x 500") << QSize(1000, 500) << QSize(128, 64);
    QTest::newRow("300 x 900") << QSize(300, 900) << QSize(42, 128);
    QTest::newRow("square") << QSize(77, 77) << QSize(128, 128);
    QTest::newRow("one row") << QSize(1000, 1) << QSize(128, 0);
}

// The extra channels' thumbnails keep the canvas's proportions.
void TestChannelModel::thumbnailSizes()
{
    QFETCH(QSize, canvas);
    QFETCH(QSize, thumbnail);
    DocumentFixture fixture;
    ChannelTestDocument document(fixture, 0, 0);
    KLDocumentInterface* doc = document.Document();
    // The canvas gets its size before the channel is added, so that the channel's picture fits it.
    QVERIFY(doc->SetSize(canvas));
    QVERIFY(doc->AddChannel(QStringLiteral("Alpha"), DocumentFixture::Filled(canvas, 0xFF000000)));
    const QImage picture = document.Model()->index(4, 0).data(Qt::DecorationRole).value<QImage>();
    // With one side at 0 there is no picture to speak of, so a null image is accepted as well as
    // one of the expected size.
    if (thumbnail.isEmpty())
        QVERIFY(picture.isNull() || picture.size() == thumbnail);
    else
        QCOMPARE(picture.size(), thumbnail);
}

// Attached to a layers model, the RGB model shows the document thumbnail at
// its own size in row 0 and each colour channel as a grey picture.
void TestChannelModel::compositeThumbnails()
{
    DocumentFixture fixture;
    KLDocumentInterface* doc = fixture.CreateWithLayers(QSize(1000, 500), {0xFF336699u});
    // Declared after the fixture, so the tester is gone before the document and its channel model
    // are.
    QAbstractItemModelTester tester(doc->GetChannelModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    KLChannelModel& model = *doc->GetChannelModel();
    QVERIFY(doc->AddChannel(QStringLiteral("Alpha"), DocumentFixture::Filled(QSize(1000, 500), 0xFF000000)));

    KLDocumentModel layers;
    layers.SetDocument(doc);
    // The picture the document shows: the styled one while its style is on.
    const bool styled = doc->GetStyleState();
    // Reads the middle pixel, or 0 while there is no thumbnail yet, so that the polling below
    // simply goes on.
    const auto shown = [&layers, styled] {
        const QImage picture = styled ? layers.GetStyledThumbnail() : layers.GetDocumentThumbnail();
        return picture.isNull() ? 0u : picture.pixel(picture.width() / 2, picture.height() / 2);
    };
    // The composition runs in the document's blending thread: wait for the
    // thumbnail made from the composed layer.
    QTRY_COMPARE(shown(), 0xFF336699u);
    // The layers model announces its thumbnails to the channel model; the slot
    // is called here too, so that this test does not depend on that wiring.
    if (styled)
        model.OnStyledThumbnailChanged();
    else
        model.OnDocumentThumbnailChanged();

    const QPixmap composite = model.index(0, 0).data(Qt::DecorationRole).value<QPixmap>();
    // 1000 x 500 shrinks to 128 x 64. Without a layers model the row showed a black square of 128
    // x 128.
    QCOMPARE(composite.size(), QSize(128, 64));
    QCOMPARE(composite.toImage().pixel(64, 32), 0xFF336699u);
    // The layer colour 336699 split up: red 33, green 66 and blue 99, each repeated in all three
    // components of an opaque grey.
    const QRgb greys[] = {0xFF333333u, 0xFF666666u, 0xFF999999u};
    for (int row = 1; row <= 3; ++row)
    {
        const QImage grey = model.index(row, 0).data(Qt::DecorationRole).value<QImage>();
        QCOMPARE(grey.size(), QSize(128, 64));
        QCOMPARE(grey.pixel(64, 32), greys[row - 1]);
    }
    QCOMPARE(model.index(4, 0).data(Qt::DecorationRole).value<QImage>().size(), QSize(128, 64));
    // Detached while the document still exists, since the fixture destroys it later.
    layers.SetDocument(nullptr);
}

// Render work reads the filter on pool threads while the GUI thread changes
// the visibility.
void TestChannelModel::filterReadOnOtherThreads()
{
    DocumentFixture fixture;
    ChannelTestDocument document(fixture, 0, 0);
    KLChannelModel* model = document.Model();
    QAtomicInt stop(0);
    QAtomicInt wrong(0);
    QFuture<void> reader = QtConcurrent::run([model, &stop, &wrong] {
        while (!stop.loadAcquire())
        {
            // Red is the one row being toggled, so the filter can be in just two states. Another
            // value would mean that the reader saw a change half done.
            const int value = model->CurrentFilter().GetChannelFilter();
            if (value != KLRGBChannelFilter::ShowAll && value != KLRGBChannelFilter::HideRed)
                wrong.storeRelease(value);
        }
    });
    for (int i = 0; i < 500; ++i)
    {
        // Every round hides red and shows it again, so the filter is back at ShowAll after each of
        // the 500 rounds.
        QVERIFY(model->SetVisible(model->index(1, 0), false));
        QVERIFY(model->SetVisible(model->index(1, 0), true));
    }
    stop.storeRelease(1);
    // The reader holds references to locals of this test and a pointer to the model, so it must
    // have ended before they go. It leaves its loop once it sees the stop flag.
    reader.waitForFinished();
    QCOMPARE(wrong.loadAcquire(), 0);
}

VARNEX_TEST_MAIN(TestChannelModel)
#include "tst_channelmodel.moc"
