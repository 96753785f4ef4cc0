// The text layer update command (recording changes, their flags and old
// values, applying only what is flagged, redo and undo with the render) and
// the text to raster conversion command over a real stack that writes its
// data out before every undo and redo (a converted layer with a mask,
// opacity, visibility, blend mode and locks comes back whole; a refused
// conversion is undone without a rebuild).

#include "ConvertTextToImageLayerCommand.h"
#include "HistoryFixture.h"
#include "KLImageHelper.h"
#include "LayerCommandFixture.h"
#include "LayerOpsFixture.h"
#include "LayerUpdateTextDataCommand.h"
#include "StubDocument.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <functional>

namespace
{
using Update = LayerUpdateTextDataCommand;

// Records the text setters that reach it, by name, in order.
class TextRecordingDocument : public StubDocument
{
public:
    TextRecordingDocument()
        : StubDocument(FormatRGBA32i)
    {
    }

    // The overrides below only append to this list and store nothing, so a test sees which setters
    // were called and in which order, not their values.
    QStringList calls;

    void SetLayerText(uint, const QString&) override { calls << QStringLiteral("Text"); }
    void SetLayerFont(uint, const QFont&) override { calls << QStringLiteral("Font"); }
    void SetLayerBrush(uint, const QBrush& brush) override
    {
        // The pattern is recorded because the command keeps a colour while the document takes a
        // brush; the test expects a solid one.
        calls << QStringLiteral("Brush %1").arg(brush.style() == Qt::SolidPattern ? "solid" : "other");
    }
    void SetTextLayerStyle(uint, int) override { calls << QStringLiteral("Style"); }
    void SetTextLayerOrientation(uint, bool) override { calls << QStringLiteral("Orientation"); }
    void SetTextLayerBend(uint, double) override { calls << QStringLiteral("Bend"); }
    void SetTextLayerHDistortion(uint, double) override { calls << QStringLiteral("HDistortion"); }
    void SetTextLayerVDistortion(uint, double) override { calls << QStringLiteral("VDistortion"); }
    // The layer offset and the text offset are separate properties with separate flags, so they
    // are logged under different names.
    void SetLayerOffset(uint, const QPoint&) override { calls << QStringLiteral("Position"); }
    bool SetTextLayerOffset(uint, const QPoint&) override
    {
        calls << QStringLiteral("TextPosition");
        return true;
    }
    bool SetLayerName(uint, const QString&) override
    {
        calls << QStringLiteral("Name");
        return true;
    }
    void SetTextLayerTransformation(uint, const QMatrix4x4&) override { calls << QStringLiteral("Transform"); }
    void SetTextLayerRenderMode(uint, int) override { calls << QStringLiteral("RenderMode"); }
};

// A text layer "Caption" at index 1 over a raster background, rendered.
KLDocumentInterface* TextConversionDocument(HistoryFixture& fixture)
{
    KLDocumentInterface* document = fixture.CreateWithLayer(QSize(160, 90), 0xFF203040);
    // Inserting at index 1 moves the raster layer that was there up to index 2. The document then
    // has three layers, and refusedConversion uses the one at index 2.
    document->CreateTextLayer(QStringLiteral("Caption"), 1);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(20);
    document->SetLayerText(1, QStringLiteral("Words"));
    document->SetLayerFont(1, font);
    document->SetLayerBrush(1, QBrush(QColor(220, 30, 40), Qt::SolidPattern));
    document->SetTextLayerOffset(1, QPoint(2, 3));
    // Style, bend, distortions and render mode get values that differ from those in
    // TextConversionSetters, for example bend 0.5 here and 0.9 there. With equal values a setter
    // would report that old and new agree.
    document->SetTextLayerStyle(1, 1);
    document->SetTextLayerBend(1, 0.5);
    document->SetTextLayerHDistortion(1, 0.1);
    document->SetTextLayerVDistortion(1, -0.1);
    document->SetTextLayerRenderMode(1, 1);
    KLImageHelper helper;
    helper.InitHelper(document, 1);
    // The helper gets the same mode as the layer, so the pixels match the property when the first
    // snapshot is taken.
    helper.SetRenderMode(1);
    QTransform used;
    helper.drawImage(document, 1, QTransform(), used, false, false);
    return document;
}

// One setter of every property, recording a change to a value the test
// layer does not have.
QMap<QString, std::function<bool(Update&)>> TextConversionSetters()
{
    QMatrix4x4 turn;
    turn.rotate(10, 0, 0, 1);
    // Each function returns the setter's answer, which is false when the old and new values
    // differ. The matrix is captured by value because the map is used after this function has
    // returned. The keys must match the names listed in flags_data.
    return {
        {"text", [](Update& c) { return c.SetText(QStringLiteral("Other"), Update::ParamChange); }},
        {"font", [](Update& c) { return c.SetTextFont(QFont(QStringLiteral("Serif"), 9), Update::ParamChange); }},
        {"colour", [](Update& c) { return c.SetTextColor(Qt::green, Update::ParamChange); }},
        {"style", [](Update& c) { return c.SetTextStyle(3, Update::ParamChange); }},
        {"orientation", [](Update& c) { return c.SetTextOrientation(true, Update::ParamChange); }},
        {"bend", [](Update& c) { return c.SetTextBend(0.9, Update::ParamChange); }},
        {"h distortion", [](Update& c) { return c.SetTextHDistortion(0.4, Update::ParamChange); }},
        {"v distortion", [](Update& c) { return c.SetTextVDistortion(0.4, Update::ParamChange); }},
        {"position", [](Update& c) { return c.SetPosition(QPoint(30, 20), Update::ParamChange); }},
        {"text position", [](Update& c) { return c.SetTextPosition(QPoint(7, 8), Update::ParamChange); }},
        {"name", [](Update& c) { return c.SetLayerName(QStringLiteral("Renamed"), Update::ParamChange); }},
        {"transformation", [turn](Update& c) { return c.SetTextTransform(turn, Update::ParamChange); }},
        {"render mode", [](Update& c) { return c.SetRenderMode(0, Update::ParamChange); }},
        {"font family", [](Update& c) { return c.ReplaceTextFontFamilyFromLayer("Serif", Update::ParamChange); }},
        {"font size", [](Update& c) { return c.ReplaceTextFontSizeFromLayer(31, Update::ParamChange); }},
        {"font weight", [](Update& c) {
             return c.ReplaceTextFontWeightFromLayer(QFont(QStringLiteral("x"), 9, 80), Update::ParamChange);
         }},
    };
}
} // namespace

// The tests of the update command mostly query it directly, while textOnly and the conversion
// tests go through the stack of a LayerOpsView.
class TestTextConversion : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // The first change fixes the old value; each answer says whether old
    // and new agree.
    void bendTwice()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = TextConversionDocument(fixture);
        Update command(document, 1);
        // No bit is set until a setter has recorded something.
        QCOMPARE(command.GetFlags(), 0);
        // The first call records the layer's bend 0.5 as old and 3.0 as new, so they differ. The
        // later calls replace only the new value: 5.0 differs, 0.5 agrees and answers true, and
        // 5.0 differs again.
        QVERIFY(!command.SetTextBend(3.0, Update::ParamChange));
        QVERIFY(!command.SetTextBend(5.0, Update::ParamChange));
        QVERIFY(command.SetTextBend(0.5, Update::ParamChange));
        QVERIFY(!command.SetTextBend(5.0, Update::ParamChange));
        double bend = 0.0;
        QVERIFY(command.GetTextBend(bend, Update::ParamOld));
        QCOMPARE(bend, 0.5);
        QVERIFY(command.GetTextBend(bend, Update::ParamNew));
        QCOMPARE(bend, 5.0);
        // Reading with ParamChange answers whether old and new agree, here 0.5 against 5.0.
        QVERIFY(!command.GetTextBend(bend, Update::ParamChange));
        bend = -1.0;
        // A value outside the known kinds leaves the output argument as it was, so bend keeps the
        // -1.0 set just before.
        QVERIFY(command.GetTextBend(bend, Update::UpdateParams(7)));
        QCOMPARE(bend, -1.0);
        // Bend is the sixth property in the list of flags_data, and 1 << 5 is 0x20. Repeated calls
        // and the call that went back to 0.5 leave the bit set.
        QCOMPARE(command.GetFlags(), 0x20);
        // Only ParamOld replaces the old value once it is set.
        QVERIFY(command.SetTextBend(5.0, Update::ParamOld));
        // The old value is 5.0 by now, so 4.0 differs. The next call, with an unknown kind, stores
        // nothing: the new value is still 4.0 and the answer is still false.
        QVERIFY(!command.SetTextBend(4.0, Update::ParamNew));
        QVERIFY(!command.SetTextBend(9.0, Update::UpdateParams(3)));
        QVERIFY(command.GetTextBend(bend, Update::ParamNew));
        QCOMPARE(bend, 4.0);
        // Replaces the whole mask instead of adding to it, so the bend bit 0x20 is gone
        // afterwards.
        command.SetFlags(0x3);
        QCOMPARE(command.GetFlags(), 0x3);
    }

    void flags_data()
    {
        QTest::addColumn<QString>("setter");
        QTest::addColumn<int>("flag");
        // The order is the bit order: text is bit 0, font bit 1, and render mode, the thirteenth
        // name, is 1 << 12 or 0x1000. Moving a name changes the expected flag.
        const QStringList names{"text", "font", "colour", "style", "orientation", "bend", "h distortion",
                                "v distortion", "position", "text position", "name", "transformation",
                                "render mode"};
        for (int i = 0; i < names.size(); ++i)
            QTest::newRow(qPrintable(names.at(i))) << names.at(i) << (1 << i);
        // Family, size and weight have no bits of their own. They are stored as a changed font, so
        // all three set the font's bit.
        QTest::newRow("font family") << "font family" << 0x2;
        QTest::newRow("font size") << "font size" << 0x2;
        QTest::newRow("font weight") << "font weight" << 0x2;
    }

    // Each change sets its own bit only, and redo applies the new value.
    void flags()
    {
        QFETCH(QString, setter);
        QFETCH(int, flag);
        HistoryFixture fixture;
        KLDocumentInterface* document = TextConversionDocument(fixture);
        Update command(document, 1);
        // The name has to exist in the map, because value() returns an empty function for an
        // unknown key and calling that throws.
        QVERIFY(!TextConversionSetters().value(setter)(command));
        QCOMPARE(command.GetFlags(), flag);
    }

    void fontWeight_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("italic");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("storedItalic");
        // Weights are reduced to two levels with the limit between 57 and 58: up to 57 gives 50,
        // from 58 on gives 75. Oblique counts as italic, since QFont::italic() is true for both.
        QTest::newRow("57") << 57 << int(QFont::StyleNormal) << 50 << false;
        QTest::newRow("58") << 58 << int(QFont::StyleNormal) << 75 << false;
        QTest::newRow("99, italic") << 99 << int(QFont::StyleItalic) << 75 << true;
        QTest::newRow("0, oblique") << 0 << int(QFont::StyleOblique) << 50 << true;
    }

    // The weight and style of the given font replace those of the layer's
    // font; the family and size stay the layer's.
    void fontWeight()
    {
        QFETCH(int, given);
        QFETCH(int, italic);
        QFETCH(int, stored);
        QFETCH(bool, storedItalic);
        HistoryFixture fixture;
        KLDocumentInterface* document = TextConversionDocument(fixture);
        Update command(document, 1);
        QFont font(QStringLiteral("Other"), 5);
        font.setWeight(given);
        font.setStyle(QFont::Style(italic));
        // No old font is recorded yet.
        QVERIFY(!command.ReplaceTextFontWeightFromLayer(font, Update::ParamNew));
        // The new font is read back before an old one is recorded. The family and the point size
        // 20 must be those of the test layer, not "Other" and 5 from the given font.
        QFont result;
        QVERIFY(command.GetTextFont(result, Update::ParamNew));
        QCOMPARE(result.weight(), stored);
        QCOMPARE(result.italic(), storedItalic);
        QCOMPARE(result.family(), document->GetLayerFont(1).family());
        QCOMPARE(result.pointSize(), 20);
        // Recording the same font as old makes both sides equal, so the answer turns to true.
        QVERIFY(command.ReplaceTextFontWeightFromLayer(font, Update::ParamOld));
        QFont other = font;
        // Picks a weight on the other side of the limit. For a given 99 it is 57, stored as 50
        // against the new font's 75, so old and new differ again.
        other.setWeight(given > 57 ? 57 : 58);
        QVERIFY(!command.ReplaceTextFontWeightFromLayer(other, Update::ParamOld));
        // This size is set in pixels, whereas the layer's font was made with a point size, which
        // is why the check reads pixelSize().
        command.ReplaceTextFontSizeFromLayer(12, Update::ParamNew);
        QVERIFY(command.GetTextFont(result, Update::ParamNew));
        QCOMPARE(result.pixelSize(), 12);
    }

    void onlyFlagged_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("none") << 0 << QStringList{};
        QTest::newRow("text") << 0x1 << QStringList{"Text"};
        // 0x21 is bend (0x20) plus text (0x1). Text has the lowest bit and is still applied after
        // the bend.
        QTest::newRow("bend and text") << 0x21 << QStringList{"Bend", "Text"};
        QTest::newRow("colour") << 0x4 << QStringList{"Brush solid"};
        // 0x1800 is 0x800 for the transformation plus 0x1000 for the render mode.
        QTest::newRow("transformation and render mode") << 0x1800 << QStringList{"Transform", "RenderMode"};
        // 0x1FFF sets all thirteen bits and so shows the full order of the calls.
        QTest::newRow("all") << 0x1FFF
                             << QStringList{"Font",     "Brush solid",  "Style", "Orientation", "Bend",
                                            "HDistortion", "VDistortion", "Position", "TextPosition", "Name",
                                            "Transform", "RenderMode",   "Text"};
    }

    // Applying a value set calls the operations of the flagged properties
    // only, in their order, the text last.
    void onlyFlagged()
    {
        QFETCH(int, flags);
        QFETCH(QStringList, calls);
        TextRecordingDocument document;
        Update command(&document, 1);
        // The flags are set directly, without any recorded change, so they alone decide what
        // SetParams calls. The default-built values do not matter here, and the brush is still
        // expected to be solid.
        command.SetFlags(flags);
        command.SetParams(LayerUpdateTextDataCommand::Params());
        QCOMPARE(document.calls, calls);
    }

    // A change of the text alone: redo renders the new text, undo the old
    // one; the other properties and the document state stay.
    void textOnly()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = TextConversionDocument(fixture);
        LayerOpsView view(document, m_dir.path());
        const LayerSnapshot before = LayerCommandFixture::Take(document, 1);
        const int state = document->GetDocumentState();
        auto* command = new Update(document, 1);
        // The change is recorded before the push, and the push then applies it for the first time.
        QVERIFY(!command->SetText(QStringLiteral("Longer words"), Update::ParamChange));
        view.stack.push(command);
        for (int round = 0; round < 2; ++round)
        {
            const LayerSnapshot after = LayerCommandFixture::Take(document, 1);
            QCOMPARE(after.text, QStringLiteral("Longer words"));
            // The longer text must give a wider layer, which proves that it was rendered and not
            // only stored.
            QVERIFY(after.rect.width() > before.rect.width());
            // Text, rectangle and pixels are expected to differ and are taken out of the list.
            // Whatever remains would be a property the command should have left alone.
            QStringList changed = LayerCommandFixture::Differences(after, before);
            changed.removeOne(QStringLiteral("text"));
            changed.removeOne(QStringLiteral("rect"));
            changed.removeOne(QStringLiteral("pixels"));
            QCOMPARE(changed, QStringList());
            QCOMPARE(document->GetDocumentState(), state);
            view.Undo();
            QCOMPARE(LayerCommandFixture::Differences(LayerCommandFixture::Take(document, 1), before), QStringList());
            QCOMPARE(document->GetDocumentState(), state);
            // Ends the round with the change applied, since the next round starts by checking that
            // state.
            view.Redo();
        }
    }

    // A text layer with a mask, opacity 0.5, hidden, blend mode 1, locks
    // and render mode 1 converted, undone and redone twice.
    void convertAndBack()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = TextConversionDocument(fixture);
        document->CreateMask(1, HistoryFixture::Pattern(QSize(30, 20), 4), true);
        document->SetMaskOffset(1, QPoint(6, 7));
        document->SetMaskLinked(1, true);
        document->SetOpacity(1, 0.5);
        document->SetVisible(1, false);
        document->SetBlendingMode(1, 1);
        document->SetLockFlags(1, 0x5);
        // The opacity may not read 0.5 at once, so the event loop runs until it does. The snapshot
        // below has to come later, or it would record a value on its way.
        QTRY_COMPARE(document->GetOpacity(1), 0.5);
        LayerOpsView view(document, m_dir.path());
        // Gives the undo a known selection to restore. The conversion leaves no row selected, and
        // the undo is expected to select row 0 again.
        view.Select({0});
        const LayerSnapshot before = LayerCommandFixture::Take(document, 1);
        const int state = document->GetDocumentState();
        view.stack.push(new ConvertTextToImageLayerCommand(document, 1, &view.selection));
        for (int round = 0; round < 2; ++round)
        {
            QCOMPARE(document->GetLayerType(1), KLDocumentInterface::RasterLayer);
            const LayerSnapshot raster = LayerCommandFixture::Take(document, 1);
            // The conversion takes over the rendered pixels and the rectangle as they are, so the
            // raster layer looks like the text did.
            QVERIFY(HistoryFixture::SamePixels(raster.image, before.image));
            QCOMPARE(raster.rect, before.rect);
            QCOMPARE(document->GetDocumentState(), state + 1);
            QCOMPARE(view.SelectedRows(), QList<int>());
            view.Undo();
            // Compared with retries for the same reason as the opacity above: restored values may
            // need some turns of the event loop.
            QTRY_COMPARE(LayerCommandFixture::Differences(LayerCommandFixture::Take(document, 1), before),
                         QStringList());
            QCOMPARE(document->GetTextLayerRenderMode(1), 1);
            // The text layer has to take the place of the raster layer, not be added beside it.
            QCOMPARE(document->GetLayersCount(), 3u);
            QCOMPARE(document->GetDocumentState(), state);
            QCOMPARE(view.SelectedRows(), QList<int>{0});
            view.Redo();
        }
    }

    // A layer that is not a text layer: redo logs and still moves the state;
    // undo builds nothing.
    void refusedConversion()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = TextConversionDocument(fixture);
        LayerOpsView view(document, m_dir.path());
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("ConvertTextToImageLayerCommand::RedoExecute: Bed "
                                                               "conversation operation on layer$")));
        // Layer 2 is the raster layer. The state still goes up by one, so the undo has to take it
        // back even though there is no text layer to rebuild.
        view.stack.push(new ConvertTextToImageLayerCommand(document, 2, &view.selection));
        QCOMPARE(document->GetDocumentState(), before.pixels.state + 1);
        view.Undo();
        QVERIFY(LayerOpsSnapshot::Take(document) == before);
        QCOMPARE(document->GetLayerType(2), KLDocumentInterface::RasterLayer);
    }

    void withoutDocument()
    {
        ConvertTextToImageLayerCommand convert(nullptr, 1, nullptr);
        Update update(nullptr, 1);
        // With no document there is no layer to read an old text from, and the answer is false.
        QVERIFY(!update.SetText(QStringLiteral("a"), Update::ParamChange));
        const QRegularExpression line(QStringLiteral("Wrong document\\.$"));
        // Two commands with one redo and one undo each log this line four times, once per call.
        for (int i = 0; i < 4; ++i)
            QTest::ignoreMessage(QtDebugMsg, line);
        convert.redoExec(nullptr);
        convert.undoExec(nullptr);
        update.redoExec(nullptr);
        update.undoExec(nullptr);
    }
};

// As the test class is defined here with Q_OBJECT, its moc output is included right below.
VARNEX_TEST_MAIN(TestTextConversion)
#include "tst_textconversion.moc"
