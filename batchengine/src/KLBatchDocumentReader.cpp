// The XML form of a batch: reading.
#include "KLBatchDocument.h"

#include "KLBatchDocumentPrivate.h"
#include "KLBatchInputModel.h"
#include "KLBatchOutputSettings.h"
#include "KLBatchXmlValues.h"
#include "KLLog.h"
#include "KLStyle.h"
#include "VNApplication.h"

#include <QtCore/QFileInfo>
#include <QtCore/QQueue>
#include <QtCore/QXmlStreamReader>
#include <QtXml/QDomDocument>

#include <memory>

namespace
{
const char* const readerLogPath = "src\\KLBatchDocumentReader";
// Deeper texts are refused before the DOM is built: its nodes are freed
// recursively, one call per level.
const int readerMaxDepth = 1024;

// Why the text cannot be read as a batch, from one pass of the parser that
// the document is then built with, so that the depth counted is the depth
// that parser reads; empty when it can be read. Entities are refused: their
// expansion lets a short text nest and grow far beyond what its markup shows,
// and no batch declares any.
QString ReaderRefusal(const QString& text)
{
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd())
    {
        switch (reader.readNext())
        {
        case QXmlStreamReader::DTD:
            // A document type without entities passes; Deserialize needs its name later.
            if (!reader.entityDeclarations().isEmpty())
                return KLBatchDocument::tr("its text declares entities, which no batch does.");
            break;
        case QXmlStreamReader::StartElement:
            // Counts the elements open at this point, the root being 1: an element at level 1024
            // is still accepted, one at level 1025 is refused. Siblings do not add up, since each
            // end tag takes its level off again.
            if (++depth > readerMaxDepth)
                return KLBatchDocument::tr("its elements nest deeper than %1 levels.").arg(readerMaxDepth);
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // The loop also ends at a syntax error, because atEnd() is true then, so the error can only be
    // told from a normal end here.
    if (reader.hasError())
        return KLBatchDocument::tr("its text is not well-formed XML at line %1, column %2: %3")
            .arg(reader.lineNumber())
            .arg(reader.columnNumber())
            .arg(reader.errorString());
    return QString();
}

// Builds the whole tree of inputs under a temporary node first and hands it to the model branch by
// branch at the end. The tree is walked breadth first with a queue, so nested folders cost no
// recursion. Without an input element the model is left as it is.
void ReadInputs(const QDomDocument& document, KLBatchInputModel* model)
{
    const QDomElement input = KLBatchXml::FirstElement(document, QStringLiteral("input"));
    if (input.isNull())
        return;
    using Node = KLBatchInputModel::Node;
    // Never reaches the model itself: it only gives the outermost entries a parent while they are
    // being read.
    std::unique_ptr<Node> top(new Node);
    QQueue<QPair<QDomElement, Node*>> work;
    work.enqueue(qMakePair(input, top.get()));
    while (!work.isEmpty())
    {
        const QPair<QDomElement, Node*> current = work.dequeue();
        for (QDomElement child = current.first.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement())
        {
            if (child.tagName() != QLatin1String("inputElement"))
                continue;
            Node* node = new Node;
            QMap<int, QVariant>& roles = node->data.roles;
            const QString fileName = child.attribute(QStringLiteral("fileName"));
            roles.insert(Qt::DisplayRole, child.attribute(QStringLiteral("inputText")));
            roles.insert(KLBatchInputModel::InfoRole, child.attribute(QStringLiteral("inputInfo")));
            roles.insert(KLBatchInputModel::PathRole, fileName);
            roles.insert(KLBatchInputModel::ModificationRole, child.attribute(QStringLiteral("lastModification")));
            roles.insert(KLBatchInputModel::ExistsRole, true);
            const int type = KLBatchXml::ReadInt(child, QStringLiteral("type"), QString());
            roles.insert(KLBatchInputModel::TypeRole, type);
            // Type 0 is an entry that holds others: it starts with a file count of 0 and is queued
            // so that its children are read later. Any other type counts as one file, and elements
            // nested in it are not read.
            const bool file = type != 0;
            roles.insert(KLBatchInputModel::FileCountRole, file ? 1 : 0);
            if (!file)
                work.enqueue(qMakePair(child, node));
            // Only outermost entries whose path exists on this machine get a bookmark; nested ones
            // and missing files keep the empty one.
            if (current.second == top.get() && QFileInfo::exists(fileName))
                node->data.bookmark = VNFileBookmark(fileName);
            // The parent's count grows with each file found: a folder with three files goes from 0
            // to 3. The parent was itself inserted into the tree before it was taken from the
            // queue, so its own place there is already settled.
            if (file)
                KLBatchInputModel::AddFileCount(current.second, 1);
            current.second->InsertChild(node);
        }
    }
    // Ends only when top has no children left, so it relies on InsertBranch taking each branch out
    // of top's list.
    while (!top->children.isEmpty())
        model->InsertBranch(top->children.first(), QModelIndex());
}

// Clears before looking for the element, so a batch without a style ends up with no effects
// instead of those of the batch read before. A null element has no children, which is why it needs
// no check of its own.
void ReadStyle(const QDomDocument& document, KLStyle* style)
{
    style->Clear();
    const QDomElement styleElement = KLBatchXml::FirstElement(document, QStringLiteral("style"));
    for (QDomElement effect = styleElement.firstChildElement(QStringLiteral("effect")); !effect.isNull();
         effect = effect.nextSiblingElement(QStringLiteral("effect")))
    {
        const QString uid = effect.attribute(QStringLiteral("UID"));
        if (uid.isEmpty())
            continue;
        style->AppendEffect(uid, KLBatchXml::ReadBytes(effect, QStringLiteral("data")),
                            KLBatchXml::ReadBool(effect, QStringLiteral("enabled"), QString()));
    }
}

// A missing separator attribute sets an empty separator, whereas a part without an element keeps
// what the settings held. The parts may come in any order, and when one is repeated the later
// element wins.
void ReadNaming(const QDomElement& naming, KLBatchOutputSettings* settings)
{
    settings->SetPrefixSeparator(naming.attribute(QStringLiteral("prefixSeparator")));
    settings->SetSuffixSeparator(naming.attribute(QStringLiteral("suffixSeparator")));
    for (QDomElement element = naming.firstChildElement(); !element.isNull(); element = element.nextSiblingElement())
    {
        KLBatchOutputSettings::NamingPart part;
        if (element.tagName() == QLatin1String("prefix"))
            part = KLBatchOutputSettings::Prefix;
        else if (element.tagName() == QLatin1String("middle"))
            part = KLBatchOutputSettings::Middle;
        else if (element.tagName() == QLatin1String("suffix"))
            part = KLBatchOutputSettings::Suffix;
        else
            continue;
        const int type = KLBatchXml::ReadInt(element, QStringLiteral("type"), QString());
        settings->SetNamingTemplate(part, KLBatchOutputSettings::NamingTemplate(type));
        // Only the values that the template uses are read. Type 1 with startAt 5 and count 3
        // stores the start number 5 and the digits count 3 but leaves the custom text alone; type
        // 4 stores the text and leaves the numbers alone.
        if (type == KLBatchOutputSettings::CustomText)
            settings->SetCustomTemplate(part, element.attribute(QStringLiteral("name")));
        else if (type == KLBatchOutputSettings::RunningNumber)
        {
            settings->SetStartNumber(part, KLBatchXml::ReadInt(element, QStringLiteral("startAt"), QString()));
            settings->SetDigitsCount(part, KLBatchXml::ReadInt(element, QStringLiteral("count"), QString()));
        }
    }
}

// The texts passed as last arguments are separate from the initial values in Transformation and
// differ in places: the shadow has "0" here but starts enabled there, and its opacity has "1" here
// against 0.75. Changing one set does not change the other.
KLBatchOutputSettings::Transformation ReadTransformation(const QDomElement& e)
{
    using namespace KLBatchXml;
    KLBatchOutputSettings::Transformation t;
    t.state = ReadBool(e, QStringLiteral("transformationState"), QStringLiteral("0"));
    t.angle = ReadInt(e, QStringLiteral("transformationAngle"), QStringLiteral("0"));
    t.blending = ReadUInt(e, QStringLiteral("transformationBlending"), QStringLiteral("0"));
    t.opacity = ReadReal(e, QStringLiteral("transformationOpacity"), QStringLiteral("1"));
    // In the order of QMargins: 1, 2, 3, 4 give left 1, top 2, right 3, bottom 4.
    const QVector<int> margins = ReadIntegers(e, QStringLiteral("transformationMargins"), QString(), 4);
    t.margins = QMargins(margins[0], margins[1], margins[2], margins[3]);
    t.shadowEnabled = ReadBool(e, QStringLiteral("transformationShadowEnabled"), QStringLiteral("0"));
    t.shadowMode = ReadUInt(e, QStringLiteral("transformationShadowMode"), QStringLiteral("0"));
    t.shadowOpacity = ReadReal(e, QStringLiteral("transformationShadowOpacity"), QStringLiteral("1"));
    t.shadowAngle = ReadInt(e, QStringLiteral("transformationShadowAngle"), QStringLiteral("0"));
    t.shadowDistance = ReadInt(e, QStringLiteral("transformationShadowDistance"), QStringLiteral("5"));
    t.shadowSize = ReadInt(e, QStringLiteral("transformationShadowSize"), QStringLiteral("5"));
    t.shadowColor = ReadColor(e, QStringLiteral("transformationShadowColor"), QStringLiteral("#000000"));
    t.backgroundType = ReadInt(e, QStringLiteral("transformationBackgroundType"), QStringLiteral("0"));
    t.backgroundColor = ReadColor(e, QStringLiteral("transformationBackgroundColor"), QStringLiteral("#000000"));
    // The pattern's index comes first, then its x and y offset. The text passed along holds just
    // the application's current pattern index, with no offsets.
    const QVector<int> pattern = ReadIntegers(e, QStringLiteral("transformationBackgroundPattern"),
                                              QString::number(VNApplication::GetTexturePatternIndex()), 3);
    t.backgroundPattern = pattern[0];
    t.backgroundPatternOffset = QPoint(pattern[1], pattern[2]);
    t.backgroundImage = e.attribute(QStringLiteral("transformationBackgroundImage"));
    t.backgroundOpacity = ReadReal(e, QStringLiteral("transformationBackgroundOpacity"), QStringLiteral("1"));
    t.backgroundCustomOutput = ReadBool(e, QStringLiteral("transformationBackgroundCustomOutput"), QStringLiteral("0"));
    t.backgroundCustomWidth = ReadInt(e, QStringLiteral("transformationBackgroundCustomWidth"), QStringLiteral("800"));
    t.backgroundCustomHeight = ReadInt(e, QStringLiteral("transformationBackgroundCustomHeight"), QStringLiteral("600"));
    return t;
}

// What a missing element means depends on which it is. Without size, format, folder, structure or
// naming, the settings keep their present values; without transformation, crop or advanced output,
// they are set to plain ones, so nothing of an earlier batch remains there. Without an output
// element nothing is touched at all.
void ReadOutput(const QDomDocument& document, KLBatchOutputSettings* settings)
{
    using namespace KLBatchXml;
    const QDomElement output = FirstElement(document, QStringLiteral("output"));
    if (output.isNull())
        return;
    const QDomElement imageSize = FirstElement(output, QStringLiteral("imageSize"));
    if (!imageSize.isNull())
    {
        const int restriction = ReadInt(imageSize, QStringLiteral("restriction"), QString());
        settings->SetRestriction(KLBatchOutputSettings::Restriction(restriction));
        // With restriction 0, the original size, the size, side and unit are not read and keep
        // their earlier values. The resolution is read either way.
        if (restriction != 0)
        {
            settings->SetSize(ReadReal(imageSize, QStringLiteral("size"), QString()));
            settings->SetSide(KLBatchOutputSettings::Side(ReadInt(imageSize, QStringLiteral("side"), QString())));
            settings->SetUnit(KLBatchOutputSettings::Unit(ReadInt(imageSize, QStringLiteral("unit"), QString())));
        }
        settings->SetResolution(ReadInt(imageSize, QStringLiteral("resolution"), QString()));
    }
    const QDomElement imageFormat = FirstElement(output, QStringLiteral("imageFormat"));
    if (!imageFormat.isNull())
        settings->SetFormat(imageFormat.attribute(QStringLiteral("format")), ReadBytes(imageFormat, QStringLiteral("data")));
    const QDomElement folder = FirstElement(output, QStringLiteral("folder"));
    if (!folder.isNull())
        settings->SetPath(folder.attribute(QStringLiteral("fileName")));
    const QDomElement structure = FirstElement(output, QStringLiteral("folderStructure"));
    if (!structure.isNull())
        settings->SetFolderStructure(
            KLBatchOutputSettings::FolderStructure(ReadInt(structure, QStringLiteral("type"), QString())));
    const QDomElement naming = FirstElement(output, QStringLiteral("naming"));
    if (!naming.isNull())
        ReadNaming(naming, settings);

    const QDomElement transformation = FirstElement(output, QStringLiteral("transformation"));
    if (!transformation.isNull())
        settings->SetTransformationSettings(ReadTransformation(transformation));
    else
    {
        // A fresh Transformation has margins of 5 and a shadow. Both are taken off here, so that a
        // batch which says nothing about placement gets neither.
        KLBatchOutputSettings::Transformation plain;
        plain.shadowEnabled = false;
        plain.margins = QMargins(0, 0, 0, 0);
        settings->SetTransformationSettings(plain);
    }

    const QDomElement cropElement = FirstElement(output, QStringLiteral("crop"));
    KLBatchOutputSettings::Crop crop;
    if (!cropElement.isNull())
    {
        crop.enabled = ReadBool(cropElement, QStringLiteral("cropEnabled"), QStringLiteral("0"));
        // The text "132" is Qt::AlignCenter as a number: AlignHCenter 4 plus AlignVCenter 128, the
        // same alignment a fresh Crop has.
        crop.alignment = Qt::Alignment(ReadInt(cropElement, QStringLiteral("cropAlignment"), QStringLiteral("132")));
        crop.width = ReadInt(cropElement, QStringLiteral("cropWidth"), QStringLiteral("800"));
        crop.height = ReadInt(cropElement, QStringLiteral("cropHeight"), QStringLiteral("600"));
    }
    settings->SetCropSettings(crop);

    const QDomElement advanced = FirstElement(output, QStringLiteral("advancedOutput"));
    // An empty array removes the profile of an earlier batch. SetICCProfile emits in any case,
    // which raises the document's modification state until Deserialize resets it.
    settings->SetICCProfile(advanced.isNull() ? QByteArray() : ReadBytes(advanced, QStringLiteral("ICCProfile")));
}
} // namespace

// Checks the text completely before changing the batch: when it returns false, the inputs, style
// and settings are as before and only the read error has changed. It can be const because all it
// changes lies behind the private pointer.
bool KLBatchDocument::Deserialize(const QString& text) const
{
    // Also clears the error of an earlier attempt, since the result is empty for a readable text.
    d->readError = ReaderRefusal(text);
    QDomDocument document;
    if (d->readError.isEmpty())
    {
        // The same parser as the check, so the document holds what it read.
        QXmlStreamReader reader(text);
        // Namespace processing is off, so the readers above compare plain tag names.
        if (!document.setContent(&reader, false))
            d->readError = tr("its text is not well-formed XML.");
    }
    if (!d->readError.isEmpty())
    {
        KL_LOG_ERROR(readerLogPath, QStringLiteral("Error to parse a document content."));
        return false;
    }
    // The document type decides, not the root element: a text without a DOCTYPE has an empty name
    // here and is refused.
    if (document.doctype().name() != QLatin1String("batch"))
    {
        d->readError = tr("its text is not a batch document.");
        KL_LOG_ERROR(readerLogPath, QStringLiteral("Wrong document."));
        return false;
    }
    KLBatchInputModel* model = d->inputModel;
    const int rows = model->rowCount();
    if (rows > 0)
        model->removeRows(0, rows);
    ReadInputs(document, model);
    ReadStyle(document, d->style);
    ReadOutput(document, d->outputSettings);
    // Has to come last: the removals, insertions and setters above raise the modification state
    // through the document's connections, and a batch just read would otherwise count as changed.
    d->ResetModificationState();
    return true;
}
