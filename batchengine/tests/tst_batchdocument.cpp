/*
 * Checks that a batch document survives the way to its XML text and back, and that broken, hostile
 * or odd texts are either refused whole or read with fixed fallback values. FillFixture sets a
 * document to values away from the defaults; tests then load a text into such a document, so a
 * value that is kept, reset or replaced can be told apart. Texts come from Serialize, from
 * OutputText for a single output element, or are written out by hand. Refusals are judged by
 * comparing Serialize before and after. An expected log line has to be announced before the
 * Deserialize that writes it. The last tests damage the fixture's text at many places and demand
 * that whatever is accepted can be saved and read again.
 */
#include "BatchRefusedTexts.h"
#include "BatchTestSupport.h"
#include "KLBatchDocument.h"
#include "KLBatchInputModel.h"
#include "KLBatchOutputRules.h"
#include "KLBatchOutputSettings.h"
#include "KLStyle.h"
#include "VarnexMutation.h"
#include "VarnexTestLog.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

namespace
{
using Model = KLBatchInputModel;
using Settings = KLBatchOutputSettings;

// Type 0 is a folder and 1 a file. A file counts itself as one and a folder starts at zero, so
// DocumentFolder can add up the counts. The node is made with new and each caller hands it on to a
// folder or to the model. The path is "/photos/" plus the name, however deep the node ends up.
Model::Node* DocumentNode(const QString& name, int type)
{
    Model::Node* node = new Model::Node;
    node->data.roles.insert(Qt::DisplayRole, name);
    node->data.roles.insert(Model::InfoRole, type == 0 ? QStringLiteral("Folder") : QStringLiteral("JPEG image"));
    node->data.roles.insert(Model::TypeRole, type);
    node->data.roles.insert(Model::PathRole, QStringLiteral("/photos/") + name);
    node->data.roles.insert(Model::ModificationRole, QStringLiteral("Sun Dec 13 12:00:00 2026"));
    node->data.roles.insert(Model::FileCountRole, type == 0 ? 0 : 1);
    return node;
}

// Children are built before their folder, so their counts are complete when added. For the
// fixture, June gets 1 + 1 = 2 and 2019 gets 2 + 1 + 0 = 3.
Model::Node* DocumentFolder(const QString& name, const QList<Model::Node*>& children)
{
    Model::Node* folder = DocumentNode(name, 0);
    for (Model::Node* child : children)
    {
        Model::AddFileCount(folder, child->data.roles.value(Model::FileCountRole).toInt());
        folder->InsertChild(child);
    }
    return folder;
}

// Nested folders, two effects and every output value away from its default.
void FillFixture(KLBatchDocument& document)
{
    document.SetDocumentName(QStringLiteral("Holiday <&> \"batch\""));
    Model* model = document.GetInputModel();
    // The children are given out of order on purpose of the checks: "b.jpg" before "a.jpg", and a
    // file before the folder "empty". fixtureRoundTrip finds "empty" at row 1 and "c.jpg" at row
    // 2, folders first.
    model->InsertBranch(DocumentFolder(QStringLiteral("2019"),
                                       {DocumentFolder(QStringLiteral("June"), {DocumentNode("b.jpg", 1),
                                                                               DocumentNode("a.jpg", 1)}),
                                        DocumentNode("c.jpg", 1), DocumentFolder(QStringLiteral("empty"), {})}),
                        QModelIndex());
    // The fourth file, at the top level, which makes GetFileNodesCount 4.
    model->InsertBranch(DocumentNode(QStringLiteral("single.png"), 1), QModelIndex());

    // One effect is enabled with data that holds a zero byte and bytes above 7f, the other is
    // disabled with no data, so both states and both kinds of data make the trip.
    document.GetStyle()->AppendEffect(QStringLiteral("{11111111-2222-3333-4444-555555555555}"),
                                      QByteArray::fromHex("0001ff7f"), true);
    document.GetStyle()->AppendEffect(QStringLiteral("{aaaaaaaa-2222-3333-4444-555555555555}"), QByteArray(), false);

    Settings* s = document.GetOutputSettings();
    s->SetFormat(QStringLiteral("PNG"), QByteArray::fromHex("0102"));
    // With RestrictionOriginal the text holds no size, side or unit, as restrictionZeroKeepsSize
    // shows, so those three make the round trip only under another restriction.
    s->SetRestriction(Settings::RestrictionMinimum);
    s->SetSize(1234.5);
    s->SetUnit(Settings::UnitCentimetres);
    s->SetSide(Settings::SideShorter);
    s->SetResolution(72);
    s->SetPath(QStringLiteral("/out/dir"));
    s->SetFolderStructure(Settings::OneFolder);
    // Each part gets a different template, because a part writes only the attributes its template
    // needs: a name for custom text, a start and a digit count for a running number, and the type
    // alone for the time.
    s->SetNamingTemplate(Settings::Prefix, Settings::CustomText);
    s->SetCustomTemplate(Settings::Prefix, QStringLiteral("pre"));
    s->SetNamingTemplate(Settings::Middle, Settings::RunningNumber);
    s->SetStartNumber(Settings::Middle, 5);
    s->SetDigitsCount(Settings::Middle, 4);
    s->SetNamingTemplate(Settings::Suffix, Settings::CurrentTime);
    s->SetPrefixSeparator(QStringLiteral("_"));
    s->SetSuffixSeparator(QStringLiteral("-"));
    Settings::Transformation t;
    t.state = true;
    t.angle = -30;
    t.margins = QMargins(1, 2, 3, 4);
    t.blending = 7;
    // As a double this sum is 0.30000000000000004, not 0.3. A text with fewer digits would come
    // back as another value, and the exact comparison in fixtureRoundTrip would fail.
    t.opacity = 0.1 + 0.2;
    t.shadowEnabled = false;
    t.shadowColor = QColor(0x12, 0x34, 0x56);
    t.shadowMode = 3;
    t.shadowOpacity = 0.5;
    t.shadowAngle = 135;
    t.shadowDistance = 9;
    t.shadowSize = 11;
    t.backgroundType = 1;
    t.backgroundOpacity = 0.25;
    t.backgroundPattern = 4;
    // The negative x checks the sign inside a list of numbers; the text holds pattern and offset
    // together as "4 -3 8".
    t.backgroundPatternOffset = QPoint(-3, 8);
    t.backgroundImage = QStringLiteral("/images/back ground.png");
    t.backgroundColor = QColor(0xab, 0xcd, 0xef);
    t.backgroundCustomOutput = true;
    t.backgroundCustomWidth = 1920;
    t.backgroundCustomHeight = 1080;
    s->SetTransformationSettings(t);
    Settings::Crop crop;
    crop.enabled = true;
    // Written as one number, 2 + 64 = 66, which textLayout looks for.
    crop.alignment = Qt::AlignRight | Qt::AlignBottom;
    crop.width = 640;
    crop.height = 480;
    s->SetCropSettings(crop);
    // The trailing zero byte would be lost if the profile were handled as a C string anywhere on
    // the way.
    s->SetICCProfile(QByteArray::fromHex("deadbeef00"));
}

// Reads every value that a batch text gives, as the batch view and the
// server do: each node's roles, the effects, every output setting and the
// shadow offset of the transformation (the name comes from the file's name).
// Returns the values as text.
QStringList ReadEverything(const KLBatchDocument& document)
{
    const Model* model = document.GetInputModel();
    // The nodes in no particular order: the model orders what it is given,
    // and damaged names or types may order differently once saved.
    QStringList nodes;
    // The tree is walked with a queue instead of recursion, so the depth of a text costs no stack.
    // The invalid index stands for the root and is itself not listed.
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty())
    {
        const QModelIndex parent = pending.takeFirst();
        for (int row = 0; row < model->rowCount(parent); ++row)
        {
            const QModelIndex index = model->index(row, 0, parent);
            QStringList roles;
            for (int role : {int(Qt::DisplayRole), int(Model::InfoRole), int(Model::TypeRole), int(Model::PathRole),
                             int(Model::ModificationRole), int(Model::FileCountRole)})
                roles << model->data(index, role).toString();
            // The roles of a node are joined before sorting, so they stay together and a role that
            // moves to another node shows up as a difference.
            nodes << roles.join(QLatin1Char('|'));
            pending << index;
        }
    }
    nodes.sort();
    QStringList values = nodes;
    values << document.GetGroupFilter() << QString::number(model->GetFileNodesCount());
    const KLStyle* style = document.GetStyle();
    for (int i = 0; i < style->GetEffectCount(); ++i)
        values << style->EffectAt(i) << QString::fromLatin1(style->DataAt(i).toHex()) << QString::number(style->IsEnabled(i));
    const Settings* s = document.GetOutputSettings();
    QString format;
    QByteArray formatSettings;
    s->GetFormat(format, formatSettings);
    values << format << QString::fromLatin1(formatSettings.toHex()) << QString::number(s->GetRestriction())
           << QString::number(s->GetSize()) << QString::number(s->GetUnit()) << QString::number(s->GetSide())
           << QString::number(s->GetResolution()) << s->GetPath() << QString::number(s->GetFolderStructure())
           << s->GetPrefixSeparator() << s->GetSuffixSeparator() << QString::fromLatin1(s->GetICCProfile().toHex());
    for (Settings::NamingPart part : {Settings::Prefix, Settings::Middle, Settings::Suffix})
        values << QString::number(s->GetNamingTemplate(part)) << s->GetCustomTemplate(part)
               << QString::number(s->GetStartNumber(part)) << QString::number(s->GetDigitsCount(part));
    const Settings::Transformation t = s->GetTransformationSettings();
    // The offset is worked out here, not just its two inputs read, so a damaged distance or angle
    // also passes through the calculation.
    const QPoint shadow = KLBatchOutputRules::ShadowOffset(t.shadowDistance, t.shadowAngle);
    values << QString::number(shadow.x()) << QString::number(shadow.y()) << t.shadowColor.name()
           << t.backgroundColor.name() << t.backgroundImage;
    const Settings::Crop crop = s->GetCropSettings();
    values << QString::number(crop.width) << QString::number(crop.height) << QString::number(int(crop.alignment));
    return values;
}

// Uses a document of its own, so callers get the text without a document that has been touched.
// The test of the layout and those that cut or alter a text start from it.
QString FixtureText()
{
    KLBatchDocument document(nullptr);
    FillFixture(document);
    return document.Serialize();
}

// A minimal accepted text with the given output content.
QString OutputText(const QString& output)
{
    return QStringLiteral("<!DOCTYPE batch>\n<root><input/><style/><output>%1</output></root>").arg(output);
}

// Covers exactly one message, and Qt Test fails the test if that message never comes. Call it
// right before each Deserialize that is expected to fail in parsing. The pattern is tied to the
// end of the line only, so the log may put something in front.
void ExpectParseError()
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Error to parse a document content\\.$")));
}
} // namespace

// Qt Test runs each slot by itself; one whose name ends in _data fills the table for the slot of
// the same name, which then runs once per row. The class has no fields and each test builds its
// own documents, so nothing carries over from one test to the next.
class tst_batchdocument : public QObject
{
    Q_OBJECT

private slots:
    void fixtureRoundTrip();
    void textLayout();
    void emptyBatch();
    void restrictionZeroKeepsSize();
    void namingParts();
    void fileElementChildrenIgnored();
    void wrongDocumentType_data();
    void wrongDocumentType();
    void transformationDefaults();
    void modificationState();
    void styleAndProperties();
    void badValuesDefault_data();
    void badValuesDefault();
    void brokenTextsRefused_data();
    void brokenTextsRefused();
    void hugeCountsReadInFull();
    void deepButAllowedNesting();
    void entitiesRefused_data();
    void entitiesRefused();
    void depthCountedAsParsed_data();
    void depthCountedAsParsed();
    void mutationsNeverCrash();
    void damagedTexts_data();
    void damagedTexts();
};

void tst_batchdocument::fixtureRoundTrip()
{
    KLBatchDocument source(nullptr);
    FillFixture(source);
    const QString text = source.Serialize();
    KLBatchDocument copy(nullptr);
    QVERIFY(copy.Deserialize(text));
    // Deserialize does not take over the name, though the text has it on the root. Without this
    // line the two trees would differ in that attribute.
    copy.SetDocumentName(source.GetDocumentName());
    QCOMPARE(BatchTest::ParsedTree(copy.Serialize()), BatchTest::ParsedTree(text));
    // The trees above compare texts; these compare the values in memory, so an attribute that is
    // written but not read would show here.
    QCOMPARE(copy.GetOutputSettings()->GetTransformationSettings(), source.GetOutputSettings()->GetTransformationSettings());
    QCOMPARE(copy.GetOutputSettings()->GetCropSettings(), source.GetOutputSettings()->GetCropSettings());
    // Roles that are not written are rebuilt.
    const Model* model = copy.GetInputModel();
    // a.jpg, b.jpg, c.jpg and single.png; the folders are not counted.
    QCOMPARE(model->GetFileNodesCount(), 4);
    const QModelIndex folder = model->index(0, 0);
    QCOMPARE(folder.data().toString(), QStringLiteral("2019"));
    QCOMPARE(folder.data(Model::FileCountRole).toInt(), 3);
    QCOMPARE(model->index(0, 0, folder).data().toString(), QStringLiteral("June"));
    QCOMPARE(model->index(0, 0, folder).data(Model::FileCountRole).toInt(), 2);
    QCOMPARE(model->index(1, 0, folder).data(Model::FileCountRole).toInt(), 0);
    // The fixture never sets ExistsRole, so this value can only come from reading.
    QCOMPARE(model->index(2, 0, folder).data(Model::ExistsRole), QVariant(true));
    QCOMPARE(model->index(1, 0).data(Model::FileCountRole).toInt(), 1);
    QCOMPARE(copy.GetStyle()->GetEffectCount(), 2);
    QCOMPARE(copy.GetStyle()->DataAt(0), QByteArray::fromHex("0001ff7f"));
    QCOMPARE(copy.GetStyle()->IsEnabled(1), false);
}

// Pins down the text itself and not just its meaning: header, indentation, the order of the
// elements and the way values are written. A change here changes the files that are saved.
void tst_batchdocument::textLayout()
{
    const QString text = FixtureText();
    QVERIFY(text.startsWith(QStringLiteral("<!DOCTYPE batch>\n<root ")));
    QVERIFY(!text.contains(QStringLiteral("<?xml")));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList shape;
    for (const QString& line : lines)
    {
        const int indent = line.indexOf(QLatin1Char('<'));
        // Keeps the indentation and cuts the rest at the first space or ">". The line "
        // <style>" becomes "    <style", and "<!DOCTYPE batch>" becomes "<!DOCTYPE". Attributes
        // drop out, so their order does not matter.
        shape << QString(indent, QLatin1Char(' ')) + line.mid(indent).section(QRegularExpression(QStringLiteral("[ >]")), 0, 0);
    }
    // Elements without children are closed in their own tag and so have no closing line. Of the
    // six inputElement openings only 2019 and June have one; the folder "empty" looks like a file
    // in this shape.
    const QStringList expected = {
        "<!DOCTYPE", "<root", "    <input", "        <inputElement", "            <inputElement",
        "                <inputElement", "                <inputElement", "            </inputElement",
        "            <inputElement", "            <inputElement", "        </inputElement", "        <inputElement",
        "    </input", "    <style", "        <effect", "        <effect", "    </style", "    <output",
        "        <imageSize", "        <imageFormat", "        <folder", "        <folderStructure", "        <naming",
        "            <prefix", "            <middle", "            <suffix", "        </naming", "        <transformation",
        "        <crop", "        <advancedOutput", "    </output", "</root"};
    QCOMPARE(shape, expected);
    // Reals as the DOM writes them, 17 significant digits here.
    QVERIFY(text.contains(QStringLiteral("transformationOpacity=\"0.30000000000000004\"")));
    QVERIFY(text.contains(QStringLiteral("transformationMargins=\"1 2 3 4\"")));
    QVERIFY(text.contains(QStringLiteral("transformationBackgroundPattern=\"4 -3 8\"")));
    QVERIFY(text.contains(QStringLiteral("transformationShadowColor=\"#123456\"")));
    QVERIFY(text.contains(QStringLiteral("data=\"0001ff7f\"")));
    QVERIFY(text.contains(QStringLiteral("ICCProfile=\"deadbeef00\"")));
    QVERIFY(text.contains(QStringLiteral("cropAlignment=\"66\"")));
    QVERIFY(text.contains(QStringLiteral("size=\"1234.5\"")));
    // "<", "&" and the double quote are escaped in an attribute, while ">" stays as it is.
    QVERIFY(text.contains(QStringLiteral("name=\"Holiday &lt;&amp;> &quot;batch&quot;\"")));
}

// A batch with nothing in it still writes all its sections, and loading it must empty a document
// that was full.
void tst_batchdocument::emptyBatch()
{
    KLBatchDocument empty(nullptr);
    const QString text = empty.Serialize();
    QVERIFY(text.contains(QStringLiteral("    <input/>\n")));
    QVERIFY(text.contains(QStringLiteral("    <style/>\n")));
    QDomDocument parsed;
    QVERIFY(parsed.setContent(text));
    QStringList children;
    // Collects the names in document order, so the comparison below checks the order as well as
    // the presence of the elements.
    for (QDomElement e = parsed.documentElement().firstChildElement(QStringLiteral("output")).firstChildElement();
         !e.isNull(); e = e.nextSiblingElement())
        children << e.tagName();
    QCOMPARE(children, QStringList({"imageSize", "imageFormat", "folder", "folderStructure", "naming",
                                    "transformation", "crop", "advancedOutput"}));
    KLBatchDocument copy(nullptr);
    // The target is filled first. A document that starts empty would pass even if Deserialize
    // cleared nothing.
    FillFixture(copy);
    QVERIFY(copy.Deserialize(text));
    QCOMPARE(copy.GetInputModel()->rowCount(), 0);
    QCOMPARE(copy.GetInputModel()->GetFileNodesCount(), 0);
    QCOMPARE(copy.GetStyle()->GetEffectCount(), 0);
    // The name is not touched by loading, so the fixture's has to be removed by hand before the
    // trees can match.
    copy.SetDocumentName(QString());
    QCOMPARE(BatchTest::ParsedTree(copy.Serialize()), BatchTest::ParsedTree(text));
}

// Restriction 0 means the original size, and the other size values are then neither read nor
// written. The document keeps the fixture's 1234.5, side and unit although the text says 5, 0 and
// 0, while the resolution is read in any case and goes from 72 to 96.
void tst_batchdocument::restrictionZeroKeepsSize()
{
    KLBatchDocument document(nullptr);
    FillFixture(document);
    QVERIFY(document.Deserialize(OutputText(QStringLiteral("<imageSize restriction=\"0\" size=\"5\" side=\"0\" unit=\"0\" resolution=\"96\"/>"))));
    const Settings* s = document.GetOutputSettings();
    QCOMPARE(s->GetRestriction(), Settings::RestrictionOriginal);
    QCOMPARE(s->GetSize(), 1234.5);
    QCOMPARE(s->GetSide(), Settings::SideShorter);
    QCOMPARE(s->GetUnit(), Settings::UnitCentimetres);
    QCOMPARE(s->GetResolution(), 96);
    // Missing elements leave their values.
    QCOMPARE(s->GetPath(), QStringLiteral("/out/dir"));
    QCOMPARE(s->GetFolderStructure(), Settings::OneFolder);
    const QString written = document.Serialize();
    // The two attributes may come in either order. As the pattern runs to the closing "/>", it
    // also shows that size, side and unit are not written.
    QVERIFY(written.contains(QRegularExpression(QStringLiteral("<imageSize (resolution=\"96\" restriction=\"0\"|restriction=\"0\" resolution=\"96\")/>"))));
}

void tst_batchdocument::namingParts()
{
    const QString text = FixtureText();
    QDomDocument parsed;
    QVERIFY(parsed.setContent(text));
    const QDomElement naming = parsed.elementsByTagName(QStringLiteral("naming")).item(0).toElement();
    const QDomElement prefix = naming.firstChildElement(QStringLiteral("prefix"));
    QCOMPARE(prefix.attribute(QStringLiteral("name")), QStringLiteral("pre"));
    // The prefix is custom text, so it has a name but no numbers; the middle part is the reverse.
    QVERIFY(!prefix.hasAttribute(QStringLiteral("startAt")) && !prefix.hasAttribute(QStringLiteral("count")));
    const QDomElement middle = naming.firstChildElement(QStringLiteral("middle"));
    QCOMPARE(middle.attribute(QStringLiteral("startAt")), QStringLiteral("5"));
    QCOMPARE(middle.attribute(QStringLiteral("count")), QStringLiteral("4"));
    QVERIFY(!middle.hasAttribute(QStringLiteral("name")));
    // The suffix is the current time and needs no value, so its type is the only attribute.
    QCOMPARE(naming.firstChildElement(QStringLiteral("suffix")).attributes().count(), 1);

    KLBatchDocument document(nullptr);
    FillFixture(document);
    // Each part of this text tries another rule: a digit count of 0, an unknown element, a changed
    // template, a prefix that is not there and a missing separator.
    QVERIFY(document.Deserialize(OutputText(QStringLiteral(
        "<naming prefixSeparator=\".\"><middle type=\"1\" startAt=\"9\" count=\"0\"/><other type=\"4\"/>"
        "<suffix type=\"4\" name=\"end\"/></naming>"))));
    const Settings* s = document.GetOutputSettings();
    QCOMPARE(s->GetStartNumber(Settings::Middle), 9);
    // The count of 0 is refused by itself: the fixture's 4 stays, while the start number 9 beside
    // it is taken.
    QCOMPARE(s->GetDigitsCount(Settings::Middle), 4);
    QCOMPARE(s->GetNamingTemplate(Settings::Suffix), Settings::CustomText);
    QCOMPARE(s->GetCustomTemplate(Settings::Suffix), QStringLiteral("end"));
    // No prefix element was given, so the fixture's template stays.
    QCOMPARE(s->GetNamingTemplate(Settings::Prefix), Settings::CustomText);
    QCOMPARE(s->GetPrefixSeparator(), QStringLiteral("."));
    // A separator that is missing from a naming element that is there becomes empty; the fixture's
    // "-" does not stay.
    QCOMPARE(s->GetSuffixSeparator(), QString());
}

// Only inputElement entries directly below the input or below a folder count. "inner" sits in a
// file and "hidden" in an unknown element, so both are dropped without the text being refused.
void tst_batchdocument::fileElementChildrenIgnored()
{
    KLBatchDocument document(nullptr);
    const QString text = QStringLiteral(
        "<!DOCTYPE batch><root><input>"
        "<inputElement inputText=\"f.jpg\" type=\"1\" fileName=\"/x/f.jpg\">"
        "<inputElement inputText=\"inner\" type=\"1\"/></inputElement>"
        "<other><inputElement inputText=\"hidden\" type=\"1\"/></other>"
        "<inputElement inputText=\"dir\" type=\"0\"><inputElement inputText=\"z\" type=\"1\"/>"
        "<inputElement inputText=\"sub\" type=\"0\"/><inputElement inputText=\"y\" type=\"1\"/></inputElement>"
        "</input></root>");
    QVERIFY(document.Deserialize(text));
    const Model* model = document.GetInputModel();
    QCOMPARE(model->rowCount(), 2);
    // The folder comes first although the text gives it after the file.
    const QModelIndex dir = model->index(0, 0);
    const QModelIndex file = model->index(1, 0);
    QCOMPARE(file.data().toString(), QStringLiteral("f.jpg"));
    QCOMPARE(model->rowCount(file), 0);
    QCOMPARE(file.data(Model::FileCountRole).toInt(), 1);
    QCOMPARE(dir.data(Model::FileCountRole).toInt(), 2);
    // Given as z, sub, y and ordered as sub, y, z: the folder first, then the files by name.
    QCOMPARE(model->index(0, 0, dir).data().toString(), QStringLiteral("sub"));
    QCOMPARE(model->index(1, 0, dir).data().toString(), QStringLiteral("y"));
    // f.jpg, y and z.
    QCOMPARE(model->GetFileNodesCount(), 3);
    // The folders have no fileName in the text and yet count as existing, so the value does not
    // come from an attribute.
    for (const QModelIndex& index : {dir, file, model->index(0, 0, dir)})
        QCOMPARE(index.data(Model::ExistsRole), QVariant(true));
}

// Two kinds of refusal with different log lines. A text that parses but whose document type is not
// exactly "batch" is a wrong document; one that does not parse, the empty text included, is a
// parse error.
void tst_batchdocument::wrongDocumentType_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("log");
    // Would be accepted behind the right document type, so in the first three rows the type alone
    // decides.
    const QString body = QStringLiteral("<root><input/><style/><output/></root>");
    QTest::newRow("other case") << QStringLiteral("<!DOCTYPE Batch>") + body << "Wrong document.";
    QTest::newRow("no doctype") << body << "Wrong document.";
    QTest::newRow("other name") << QStringLiteral("<!DOCTYPE style>") + body << "Wrong document.";
    QTest::newRow("empty") << QString() << "Error to parse a document content.";
    // The cut leaves the root element open.
    QTest::newRow("truncated") << FixtureText().left(700) << "Error to parse a document content.";
    QTest::newRow("malformed") << QStringLiteral("<!DOCTYPE batch><root><input></root>")
                               << "Error to parse a document content.";
    // XML allows a single root element.
    QTest::newRow("two roots") << QStringLiteral("<!DOCTYPE batch><root/><root/>") << "Error to parse a document content.";
}

void tst_batchdocument::wrongDocumentType()
{
    QFETCH(QString, text);
    QFETCH(QString, log);
    KLBatchDocument document(nullptr);
    FillFixture(document);
    // FillFixture has marked the document as modified. Starting again from 0, before the spy is
    // attached, means that a refused text which touched the document would be noticed.
    document.SetModificationState(0);
    const QString before = document.Serialize();
    QSignalSpy state(&document, &KLBatchDocument::ModificationStateChanged);
    // The log text contains full stops, which escape() keeps from matching any character.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QRegularExpression::escape(log) + QLatin1Char('$')));
    QVERIFY(!document.Deserialize(text));
    QCOMPARE(document.Serialize(), before);
    QCOMPARE(state.count(), 0);
}

// An element that is there but empty and one that is missing give different results. An empty
// transformation reads each missing attribute as that attribute's fallback, for instance a shadow
// opacity of 1.0; a missing one gives a fixed set of values in which it is 0.75.
void tst_batchdocument::transformationDefaults()
{
    KLBatchDocument document(nullptr);
    FillFixture(document);
    QVERIFY(document.Deserialize(OutputText(QStringLiteral("<transformation/>"))));
    Settings::Transformation t = document.GetOutputSettings()->GetTransformationSettings();
    QCOMPARE(t.state, false);
    QCOMPARE(t.angle, 0);
    QCOMPARE(t.margins, QMargins(0, 0, 0, 0));
    QCOMPARE(t.shadowEnabled, false);
    QCOMPARE(t.shadowOpacity, 1.0);
    QCOMPARE(t.shadowDistance, 5);
    QCOMPARE(t.shadowSize, 5);
    QCOMPARE(t.shadowColor, QColor(Qt::black));
    QCOMPARE(t.backgroundColor, QColor(Qt::black));
    QCOMPARE(t.opacity, 1.0);
    QCOMPARE(t.backgroundOpacity, 1.0);
    QCOMPARE(t.backgroundPattern, 0);
    QCOMPARE(t.backgroundPatternOffset, QPoint(0, 0));
    QCOMPARE(t.backgroundCustomWidth, 800);
    QCOMPARE(t.backgroundCustomHeight, 600);
    // Crop and profile return to their defaults when their elements are missing.
    QCOMPARE(document.GetOutputSettings()->GetCropSettings(), Settings::Crop());
    QVERIFY(document.GetOutputSettings()->GetICCProfile().isEmpty());

    // The first text has already reset the transformation, so the fixture is put back to show that
    // a missing element resets it too.
    FillFixture(document);
    QVERIFY(document.Deserialize(OutputText(QString())));
    t = document.GetOutputSettings()->GetTransformationSettings();
    // Built from the struct's own defaults, with two changes: no shadow and no margins.
    Settings::Transformation expected;
    expected.shadowEnabled = false;
    expected.margins = QMargins();
    QCOMPARE(t, expected);
    QCOMPARE(t.shadowOpacity, 0.75);
}

// The state is 0 or 1 and its signal comes on a change, not on every edit. Loading a text is the
// exception and ends with a report of 0 in any case.
void tst_batchdocument::modificationState()
{
    KLBatchDocument document(nullptr);
    QCOMPARE(document.ModificationState(), 0);
    QSignalSpy state(&document, &KLBatchDocument::ModificationStateChanged);
    document.GetOutputSettings()->SetResolution(100);
    document.GetOutputSettings()->SetResolution(101);
    document.GetInputModel()->InsertBranch(DocumentNode("x.jpg", 1), QModelIndex());
    // Three edits, in two different parts of the document, but only the first moves the state from
    // 0 to 1.
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.at(0).at(0).toInt(), 1);
    document.SetModificationState(0);
    document.SetModificationState(0);
    // The second call finds the state at 0 already and sends nothing: one signal for the edit and
    // one for the reset.
    QCOMPARE(state.count(), 2);
    document.GetInputModel()->setData(document.GetInputModel()->index(0, 0), QStringLiteral("y"), Qt::DisplayRole);
    QCOMPARE(document.ModificationState(), 1);
    state.clear();
    QVERIFY(document.Deserialize(FixtureText()));
    // Only the last signal is checked, since loading may itself pass through 1 while it fills the
    // document.
    QCOMPARE(state.last().at(0).toInt(), 0);
    QCOMPARE(document.ModificationState(), 0);
    // An accepted text reports 0 even when nothing changed before it.
    state.clear();
    KLBatchDocument fresh(nullptr);
    QSignalSpy freshState(&fresh, &KLBatchDocument::ModificationStateChanged);
    QVERIFY(fresh.Deserialize(KLBatchDocument(nullptr).Serialize()));
    QCOMPARE(freshState.last().at(0).toInt(), 0);
    // Style edits do not count.
    document.GetStyle()->AppendEffect(QStringLiteral("{x}"), QByteArray(), true);
    QCOMPARE(document.ModificationState(), 0);
}

void tst_batchdocument::styleAndProperties()
{
    KLBatchDocument document(nullptr);
    QSignalSpy named(&document, &KLBatchDocument::DocumentNameChanged);
    document.SetDocumentName(QStringLiteral("a"));
    document.SetDocumentName(QStringLiteral("a"));
    // Setting the name it already has sends no signal.
    QCOMPARE(named.count(), 1);
    document.SetFileName(QStringLiteral("/b.batch"));
    document.SetGroupFilter(QStringLiteral("{group}"));
    QCOMPARE(document.GetFileName(), QStringLiteral("/b.batch"));
    QCOMPARE(document.GetGroupFilter(), QStringLiteral("{group}"));
    // The place of the file belongs to the open document and not to its text, so a batch can be
    // moved.
    QVERIFY(!document.Serialize().contains(QStringLiteral("/b.batch")));
    // An item model has its own parent(index), which hides QObject::parent(), so the cast is
    // needed to reach the owner.
    QCOMPARE(static_cast<QObject*>(document.GetInputModel())->parent(), &document);
    QCOMPARE(document.GetStyle()->parent(), &document);
    QCOMPARE(document.GetOutputSettings()->parent(), &document);

    KLStyle other(QString(), QString(), nullptr, nullptr);
    other.AppendEffect(QStringLiteral("{1}"), QByteArray("p"), true);
    document.GetStyle()->AppendEffect(QStringLiteral("{old}"), QByteArray(), true);
    document.SetStyle(other);
    // SetStyle replaces the effects: "{old}" is gone and not joined by the new one.
    QCOMPARE(document.GetStyle()->GetEffectCount(), 1);
    QCOMPARE(document.GetStyle()->EffectAt(0), QStringLiteral("{1}"));
    // A document given its own style must keep it. A copy that cleared the target before reading
    // the source would end with no effects.
    document.SetStyle(*document.GetStyle());
    QCOMPARE(document.GetStyle()->GetEffectCount(), 1);
    // Name, file name, group filter and style have all been changed by now, and none of them
    // counts as an edit of the batch.
    QCOMPARE(document.ModificationState(), 0);
}

// Every text here is accepted. A value that cannot be used costs only itself, and the expected
// column shows what takes its place.
void tst_batchdocument::badValuesDefault_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("expected");
    // 99999999999 does not fit 32 bits, "nan" and "inf" are not accepted as opacities, and "1.5"
    // is no whole number. The crop alignment falls back to 132, which is centred both ways, 4 +
    // 128.
    QTest::newRow("wrong types") << QStringLiteral(
        "<transformation transformationShadowDistance=\"abc\" transformationAngle=\"99999999999\" "
        "transformationOpacity=\"nan\" transformationShadowOpacity=\"inf\" transformationBlending=\"-1\" "
        "transformationBackgroundCustomWidth=\"1.5\"/><crop cropWidth=\"x\" cropAlignment=\"\"/>")
                                 << "distance 5 angle 0 opacity 1 shadowOpacity 1 blending 0 width 800 crop 800 132";
    // Colour names are understood as well as hex, so "red" reads as #ff0000; an invalid colour
    // becomes black.
    QTest::newRow("colours") << QStringLiteral("<transformation transformationShadowColor=\"#zzzzzz\" "
                                               "transformationBackgroundColor=\"red\"/>")
                             << "shadow #000000 background #ff0000";
    // List entries are judged one by one: the "x" becomes 0 and the 3 after it is still read. The
    // missing fourth margin and the missing pattern offset are 0.
    QTest::newRow("margins and pattern") << QStringLiteral("<transformation transformationMargins=\"1 x 3\" "
                                                           "transformationBackgroundPattern=\"7\"/>")
                                         << "margins 1 0 3 0 pattern 7 0 0";
    // The ends of the 32-bit range are valid and kept as they are; only the last margin is out of
    // range and becomes 0.
    QTest::newRow("extreme margins and angle") << QStringLiteral(
        "<transformation transformationMargins=\"-2147483648 2147483647 -2147483648 99999999999\" "
        "transformationAngle=\"-2147483648\"/>")
                                               << "margins -2147483648 2147483647 -2147483648 0 angle -2147483648";
    // "abc" has an odd number of digits and "zz" is not hex. Both give empty data, while the
    // format's name beside it is still read.
    QTest::newRow("bad hex") << QStringLiteral("<imageFormat format=\"PNG\" data=\"abc\"/><advancedOutput ICCProfile=\"zz\"/>")
                             << "format PNG 0 profile 0";
    // These are proper numbers that the settings do not take. The document is new, so 800 and 300
    // are its defaults.
    QTest::newRow("refused values") << QStringLiteral("<imageSize restriction=\"1\" size=\"-4\" resolution=\"5000\"/>")
                                    << "size 800 resolution 300";
}

void tst_batchdocument::badValuesDefault()
{
    QFETCH(QString, output);
    QFETCH(QString, expected);
    KLBatchDocument document(nullptr);
    QVERIFY(document.Deserialize(OutputText(output)));
    const Settings* s = document.GetOutputSettings();
    const Settings::Transformation t = s->GetTransformationSettings();
    const Settings::Crop crop = s->GetCropSettings();
    QString format;
    QByteArray formatData;
    s->GetFormat(format, formatData);
    // Each row looks at different values, so its name picks the line to build. A new row needs a
    // branch here, or it falls into the last one, which shows size and resolution.
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QString actual;
    if (tag == QLatin1String("wrong types"))
        actual = QStringLiteral("distance %1 angle %2 opacity %3 shadowOpacity %4 blending %5 width %6 crop %7 %8")
                     .arg(t.shadowDistance).arg(t.angle).arg(t.opacity).arg(t.shadowOpacity).arg(t.blending)
                     .arg(t.backgroundCustomWidth).arg(crop.width).arg(int(crop.alignment));
    else if (tag == QLatin1String("colours"))
        actual = QStringLiteral("shadow %1 background %2").arg(t.shadowColor.name(), t.backgroundColor.name());
    else if (tag == QLatin1String("margins and pattern"))
        actual = QStringLiteral("margins %1 %2 %3 %4 pattern %5 %6 %7")
                     .arg(t.margins.left()).arg(t.margins.top()).arg(t.margins.right()).arg(t.margins.bottom())
                     .arg(t.backgroundPattern).arg(t.backgroundPatternOffset.x()).arg(t.backgroundPatternOffset.y());
    else if (tag == QLatin1String("extreme margins and angle"))
        actual = QStringLiteral("margins %1 %2 %3 %4 angle %5")
                     .arg(t.margins.left()).arg(t.margins.top()).arg(t.margins.right()).arg(t.margins.bottom())
                     .arg(t.angle);
    else if (tag == QLatin1String("bad hex"))
        actual = QStringLiteral("format %1 %2 profile %3").arg(format).arg(formatData.size()).arg(s->GetICCProfile().size());
    else
        actual = QStringLiteral("size %1 resolution %2").arg(s->GetSize()).arg(s->GetResolution());
    QCOMPARE(actual, expected);
    // Whatever was read can be placed without overflow.
    QSize placed;
    // Matters most for the row with extreme margins, where left and right add up to -4294967296,
    // far outside an int.
    Settings::CalculateOutputTransformation(QSize(1000, 800), t.angle, t.margins, &placed);
    // -1 is the width of a QSize that was never set, so anything below it would be a wrapped
    // result.
    QVERIFY(placed.width() >= -1);
}

// Texts that must fail in parsing, either for their depth or for broken markup. The limit is 1024
// levels, counting root and input.
void tst_batchdocument::brokenTextsRefused_data()
{
    QTest::addColumn<QString>("text");
    QString deep = QStringLiteral("<!DOCTYPE batch><root><input>");
    // Never closed, so it is both far too deep and malformed. Reading it by recursion could use up
    // the stack before the missing end is noticed.
    for (int i = 0; i < 100000; ++i)
        deep += QStringLiteral("<inputElement type=\"0\">");
    QTest::newRow("nesting 100000") << deep;
    QString tooDeep = QStringLiteral("<!DOCTYPE batch><root><input>");
    // Root and input make two levels, so 1023 folders reach 1025, one more than allowed.
    // Everything is closed again below, which leaves the depth as the only reason to refuse.
    for (int i = 0; i < 1023; ++i)
        tooDeep += QStringLiteral("<inputElement type=\"0\">");
    for (int i = 0; i < 1023; ++i)
        tooDeep += QStringLiteral("</inputElement>");
    tooDeep += QStringLiteral("</input></root>");
    QTest::newRow("nesting 1025, well-formed") << tooDeep;
    // The comment in the subset and the attribute values contain ">" and "/>". Counting that ended
    // a tag or the document type at the first ">" would lose track of the 2002 levels.
    QString afterSubset = QStringLiteral("<!DOCTYPE batch [<!ELEMENT root ANY><!-- > -->]><root><input>");
    for (int i = 0; i < 2000; ++i)
        afterSubset += QStringLiteral("<inputElement type=\"0\" inputText=\"a>b/>\">");
    QTest::newRow("deep after an internal subset") << afterSubset;
    QTest::newRow("garbage") << QStringLiteral("\x01\x02<<>>");
    // The quote is never closed, so the rest of the text belongs to the attribute value.
    QTest::newRow("unclosed attribute") << QStringLiteral("<!DOCTYPE batch><root name=\"x></root>");
}

void tst_batchdocument::brokenTextsRefused()
{
    QFETCH(QString, text);
    KLBatchDocument document(nullptr);
    FillFixture(document);
    // Taken after filling, so the comparison at the end shows that a refusal, even one late in the
    // text, has removed or changed nothing.
    const QString before = document.Serialize();
    ExpectParseError();
    QVERIFY(!document.Deserialize(text));
    QCOMPARE(document.Serialize(), before);
}

// There is a limit on depth, but a large number of entries or a long attribute must not be cut
// short or refused.
void tst_batchdocument::hugeCountsReadInFull()
{
    QString text = QStringLiteral("<!DOCTYPE batch><root><input><inputElement inputText=\"big\" type=\"0\">");
    text.reserve(8 * 1000 * 1000);
    // Padded to six digits so that the order by name is also the order by number; this is why row
    // 99999 can be expected to hold f099999.
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("<inputElement inputText=\"f%1\" type=\"1\"/>").arg(i, 6, 10, QLatin1Char('0'));
    // Two mebibytes become 4194304 hex digits in a single attribute.
    const QByteArray profile(2 * 1024 * 1024, '\x5a');
    text += QStringLiteral("</inputElement></input><style/><output><advancedOutput ICCProfile=\"%1\"/></output></root>")
                .arg(QString::fromLatin1(profile.toHex()));
    KLBatchDocument document(nullptr);
    QVERIFY(document.Deserialize(text));
    const Model* model = document.GetInputModel();
    QCOMPARE(model->GetFileNodesCount(), 100000);
    const QModelIndex folder = model->index(0, 0);
    QCOMPARE(model->rowCount(folder), 100000);
    QCOMPARE(model->index(99999, 0, folder).data().toString(), QStringLiteral("f099999"));
    QCOMPARE(document.GetOutputSettings()->GetICCProfile(), profile);
}

void tst_batchdocument::deepButAllowedNesting()
{
    // 1024 levels in all: root, input and 1022 nested folders holding one file.
    QString text = QStringLiteral("<!DOCTYPE batch><root><input>");
    // 1021 folders and the file inside them, with root and input, make 2 + 1021 + 1 = 1024 levels,
    // the deepest text that is taken.
    for (int i = 0; i < 1021; ++i)
        text += QStringLiteral("<inputElement inputText=\"d%1\" type=\"0\">").arg(i);
    text += QStringLiteral("<inputElement inputText=\"leaf\" type=\"1\"/>");
    for (int i = 0; i < 1021; ++i)
        text += QStringLiteral("</inputElement>");
    text += QStringLiteral("</input></root>");
    KLBatchDocument document(nullptr);
    QVERIFY(document.Deserialize(text));
    QCOMPARE(document.GetInputModel()->GetFileNodesCount(), 1);
    // The count of the single file has been passed up through all 1021 folders to the outermost
    // one.
    QCOMPARE(document.GetInputModel()->index(0, 0).data(Model::FileCountRole).toInt(), 1);
    KLBatchDocument copy(nullptr);
    // What was read must also be saved without becoming deeper, or the document could not be
    // opened again.
    QVERIFY(copy.Deserialize(document.Serialize()));
    QCOMPARE(copy.GetInputModel()->GetFileNodesCount(), 1);

    // Markup that opens no element does not count.
    QString hidden;
    // More opening tags than the limit allows. They are put into a comment, an instruction and a
    // CDATA section, and counting them in any of the three would refuse the text.
    for (int i = 0; i < 3000; ++i)
        hidden += QStringLiteral("<inputElement>");
    // Also checks that an internal subset without entities is allowed, that "/>" and ">" inside
    // attribute values do not end a tag, and that the built-in &lt; works without a declaration.
    const QString quiet = QStringLiteral(
        "<?xml version=\"1.0\"?><!DOCTYPE batch [<!ELEMENT x ANY>]><root><!-- %1 --><input>"
        "<inputElement inputText=\"a/>b\" type=\"1\" inputInfo='&lt;c>'/><?pi %1 ?></input>"
        "<style><![CDATA[%1]]></style></root>").arg(hidden);
    KLBatchDocument markup(nullptr);
    QVERIFY(markup.Deserialize(quiet));
    QCOMPARE(markup.GetInputModel()->index(0, 0).data().toString(), QStringLiteral("a/>b"));
    QCOMPARE(markup.GetInputModel()->index(0, 0).data(Model::InfoRole).toString(), QStringLiteral("<c>"));
}

// The declaration alone is the reason to refuse, whatever it would expand to and whether or not it
// is used.
void tst_batchdocument::entitiesRefused_data()
{
    QTest::addColumn<QString>("text");
    const QString body = QStringLiteral("<root><input>%1</input><style/><output/></root>");
    QTest::newRow("unclosed elements, 70 references") << BatchRefusedTexts::UnclosedEntity(KLBatchDocument(nullptr).Serialize());
    // Expanded, this would be three complete and well-formed entries, and it is refused all the
    // same.
    QTest::newRow("whole entries")
        << QStringLiteral("<!DOCTYPE batch [<!ENTITY e '<inputElement type=\"1\"/>'>]>")
            + body.arg(QStringLiteral("&e;").repeated(3));
    // Declared and never referenced.
    QTest::newRow("unreferenced") << QStringLiteral("<!DOCTYPE batch [<!ENTITY e 'x'>]>") + body.arg(QString());
    // A parameter entity can be used only within the document type, but it is a declaration like
    // the others.
    QTest::newRow("parameter entity") << QStringLiteral("<!DOCTYPE batch [<!ENTITY % p ''>]>") + body.arg(QString());
}

// A text that declares entities is refused whole, with its reason, before
// any of them is expanded; the batch keeps what it held.
void tst_batchdocument::entitiesRefused()
{
    QFETCH(QString, text);
    KLBatchDocument document(nullptr);
    FillFixture(document);
    const QString before = document.Serialize();
    ExpectParseError();
    QVERIFY(!document.Deserialize(text));
    // The log line is the same as for any parse error; the reason is found only here.
    QCOMPARE(document.GetReadError(), QStringLiteral("its text declares entities, which no batch does."));
    QCOMPARE(document.Serialize(), before);
    // A stored batch holds no declarations and is read as before.
    QVERIFY(document.Deserialize(before));
    // A text that is accepted clears the reason left by the refusal before it.
    QVERIFY(document.GetReadError().isEmpty());
}

// Each row places quotes, brackets or tags where XML gives them no meaning. The prolog stands
// before the root and the other column at the deepest point, just before the file. Taking the "]>"
// in a comment for the end of the document type, or a lone quote for the start of a literal, would
// throw the count off.
void tst_batchdocument::depthCountedAsParsed_data()
{
    QTest::addColumn<QString>("prolog");
    QTest::addColumn<QString>("inside");
    QTest::newRow("quote in a comment of the document type") << "<!DOCTYPE batch [<!-- ' -->]>" << QString();
    QTest::newRow("double quote in a comment of the document type") << "<!DOCTYPE batch [<!-- \" -->]>" << QString();
    QTest::newRow("bracket in a comment of the document type") << "<!DOCTYPE batch [<!-- ]> -->]>" << QString();
    QTest::newRow("quote in a system literal") << "<!DOCTYPE batch SYSTEM \"it's\">" << QString();
    QTest::newRow("quote in an instruction") << "<!DOCTYPE batch><?x ' ?>" << "<?y \" ?>";
    QTest::newRow("comment opened in character data") << "<!DOCTYPE batch>" << "<![CDATA[<!-- ' ]]>";
    // If these closing tags counted, the depth would appear two lower and a text of 1025 levels
    // would pass as 1023.
    QTest::newRow("tags in a comment") << "<!DOCTYPE batch>" << "<!-- </inputElement></inputElement> -->";
}

// The depth is that of the elements the parser reads: whatever the markup
// around them, 1024 levels are read and 1025 refused.
void tst_batchdocument::depthCountedAsParsed()
{
    QFETCH(QString, prolog);
    QFETCH(QString, inside);
    // The two sides of the limit, and one depth far beyond it.
    for (const int levels : {1024, 1025, 11000})
    {
        // root, input, and folders holding one file.
        const int folders = levels - 3;
        const QString text = prolog + QStringLiteral("<root><input>")
            + QStringLiteral("<inputElement type=\"0\">").repeated(folders) + inside
            + QStringLiteral("<inputElement type=\"1\" inputText=\"leaf\"/>")
            + QStringLiteral("</inputElement>").repeated(folders) + QStringLiteral("</input><style/><output/></root>");
        KLBatchDocument document(nullptr);
        if (levels <= 1024)
        {
            QVERIFY(document.Deserialize(text));
            QCOMPARE(document.GetInputModel()->GetFileNodesCount(), 1);
            continue;
        }
        // Announced inside the loop because each announcement covers one message and each refused
        // depth logs its own.
        ExpectParseError();
        QVERIFY2(!document.Deserialize(text), qPrintable(QString::number(levels)));
        QCOMPARE(document.GetReadError(), QStringLiteral("its elements nest deeper than 1024 levels."));
        // The document was new, so it must still be empty: nothing read before the limit was
        // reached may stay.
        QCOMPARE(document.GetInputModel()->rowCount(), 0);
    }
}

// Makes 400 texts with random edits. Each must either be refused without a trace or give a
// document whose own text can be read again.
void tst_batchdocument::mutationsNeverCrash()
{
    const QString fixture = FixtureText();
    // A fixed seed gives the same series of numbers in each run, so a failure can be repeated.
    QRandomGenerator random(20261213);
    // Mostly characters with a meaning in XML or in numbers, so that edits often hit the markup
    // and not just names.
    const QString alphabet = QStringLiteral("<>/\"=& abc!-0123456789\n#;x");
    int accepted = 0;
    int refused = 0;
    // The refusals' log lines are expected here.
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    for (int round = 0; round < 400; ++round)
    {
        QString text = fixture;
        // Between one and four edits, so some texts are barely damaged and have a chance to be
        // accepted.
        const int edits = 1 + random.bounded(4);
        for (int e = 0; e < edits; ++e)
        {
            // bounded() needs a size above zero. Four edits remove at most 160 characters, far
            // fewer than the fixture has.
            const int at = random.bounded(text.size());
            const int length = 1 + random.bounded(40);
            switch (random.bounded(4))
            {
            case 0:
                // A length that runs past the end removes only up to the end.
                text.remove(at, length);
                break;
            case 1:
                text.insert(at, alphabet.at(random.bounded(alphabet.size())));
                break;
            case 2:
                // Copies a piece of the text to another place, which can double attributes or tags
                // or tear them apart.
                text.insert(at, text.mid(random.bounded(text.size()), length));
                break;
            default:
                text[at] = alphabet.at(random.bounded(alphabet.size()));
                break;
            }
        }
        KLBatchDocument document(nullptr);
        FillFixture(document);
        const QString before = document.Serialize();
        if (document.Deserialize(text))
        {
            ++accepted;
            // Whatever odd values were accepted, saving them must not produce a text that the same
            // reader refuses.
            KLBatchDocument again(nullptr);
            QVERIFY(again.Deserialize(document.Serialize()));
        }
        else
        {
            ++refused;
            QCOMPARE(document.Serialize(), before);
        }
    }
    qInstallMessageHandler(previous);
    // Both outcomes must have occurred; otherwise one of the two branches above was never tested.
    QVERIFY(accepted > 0);
    QVERIFY(refused > 0);
}

// The mutation driver over the batch file: the fixture's text cut, with a bit
// flipped and with each value replaced by an extreme one. A text taken is
// read through every getter and saves to a text that loads to the same
// values; a refused one leaves the document as it was.
// VARNEX_MUTATION_COUNT sets how many cases run.
void tst_batchdocument::damagedTexts_data()
{
    // 1200 cases unless the environment variable says otherwise. The rows split them up, and each
    // row is a range that Run works through.
    VarnexMutation::AddRows(VarnexMutation::Count(1200), false);
}

void tst_batchdocument::damagedTexts()
{
    QFETCH(VarnexMutation::Row, row);
    VarnexMutation::Mutator mutator;
    const QByteArray text = FixtureText().toUtf8();
    // The values found in the text are handed over with it, so that the driver can replace them
    // one at a time.
    mutator.AddOriginal({QStringLiteral("batch"), text, VarnexMutation::TextValues(text)});
    mutator.SetPatterns(VarnexMutation::TextPatterns());
    int taken = 0;
    {
        // The refusals' log lines are expected here.
        VarnexTestLog capture;
        mutator.Run(row, [&](const VarnexMutation::Case& c, const QByteArray& damaged) {
            VarnexTestLog::Clear();
            // Describes the case and is added to each failure message, since one row covers many
            // cases.
            const QByteArray where = VarnexMutation::Describe(c).toUtf8();
            KLBatchDocument document(nullptr);
            FillFixture(document);
            const QString before = document.Serialize();
            // A flipped bit may leave bytes that are not valid UTF-8; fromUtf8 puts replacement
            // characters there, so the parser still gets a proper string.
            if (!document.Deserialize(QString::fromUtf8(damaged)))
            {
                // The check and the return leave this callback only, not the test function.
                QVERIFY2(document.Serialize() == before, where.constData());
                return;
            }
            ++taken;
            // A text that leaves out a value keeps the document's own: the
            // values are read from a new document, as a batch file opens.
            KLBatchDocument loaded(nullptr);
            // The same text was taken a moment ago by a filled document, so a new one must take it
            // too: acceptance may not depend on what the document held.
            QVERIFY2(loaded.Deserialize(QString::fromUtf8(damaged)), where.constData());
            const QStringList values = ReadEverything(loaded);
            KLBatchDocument again(nullptr);
            QVERIFY2(again.Deserialize(loaded.Serialize()), where.constData());
            // Values are compared and not texts, because a damaged text may leave out or misspell
            // things that saving writes in full.
            QCOMPARE(ReadEverything(again), values);
        });
    }
    qInfo("%d of %lld texts taken", taken, row.to - row.from);
}

// The class is declared in a source file, so the code that moc makes for it has to be included
// here, after the class.
VARNEX_TEST_MAIN(tst_batchdocument)
#include "tst_batchdocument.moc"
