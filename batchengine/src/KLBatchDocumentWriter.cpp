// The XML form of a batch: writing.
#include "KLBatchDocument.h"

#include "KLBatchDocumentPrivate.h"
#include "KLBatchInputModel.h"
#include "KLBatchOutputSettings.h"
#include "KLBatchXmlValues.h"
#include "KLStyle.h"

#include <QtCore/QQueue>
#include <QtXml/QDomDocument>

namespace
{
// Maps one naming part to its element name. The strings are part of the stored XML, so changing
// one changes the format. A value other than the three parts falls through to the last return and
// still yields a non-empty name.
QString NamingElementName(int part)
{
    switch (part)
    {
    case KLBatchOutputSettings::Prefix:
        return QStringLiteral("prefix");
    case KLBatchOutputSettings::Middle:
        return QStringLiteral("middle");
    case KLBatchOutputSettings::Suffix:
        return QStringLiteral("suffix");
    }
    return QStringLiteral("ERRORNAMINGTAG");
}

// Creates an element, attaches it as the parent's last child and returns it. QDom elements are
// shared handles, so attributes set on the returned copy land in the document's tree; that is also
// why the writers below can take their element by value.
QDomElement WriterAppend(QDomDocument& document, QDomNode parent, const QString& name)
{
    QDomElement element = document.createElement(name);
    parent.appendChild(element);
    return element;
}

// Writes the whole input tree below the given element. The queue starts with the invalid index,
// which stands for the model's root, paired with that element. With a folder A holding a.png and a
// file b.png beside it, A and b.png are written first, and a.png goes into A's element when A is
// taken from the queue.
void WriteInputs(QDomDocument& document, QDomElement input, const KLBatchInputModel* model)
{
    // Breadth-first: each element is appended to its parent's element, so
    // siblings keep the model's row order.
    QQueue<QPair<QModelIndex, QDomElement>> work;
    work.enqueue(qMakePair(QModelIndex(), input));
    while (!work.isEmpty())
    {
        const QPair<QModelIndex, QDomElement> current = work.dequeue();
        const int rows = model->rowCount(current.first);
        for (int row = 0; row < rows; ++row)
        {
            const QModelIndex index = model->index(row, 0, current.first);
            QDomElement element = WriterAppend(document, current.second, QStringLiteral("inputElement"));
            element.setAttribute(QStringLiteral("inputText"), index.data(Qt::DisplayRole).toString());
            element.setAttribute(QStringLiteral("inputInfo"), index.data(KLBatchInputModel::InfoRole).toString());
            element.setAttribute(QStringLiteral("fileName"), index.data(KLBatchInputModel::PathRole).toString());
            // A role that is not set gives an invalid QVariant, whose toInt() is 0, so a node
            // without a type is written as type 0 and is searched for children too.
            const int type = index.data(KLBatchInputModel::TypeRole).toInt();
            element.setAttribute(QStringLiteral("type"), type);
            element.setAttribute(QStringLiteral("lastModification"),
                                 index.data(KLBatchInputModel::ModificationRole).toString());
            // Only nodes of type 0 are descended into; rows below a node of another type would not
            // be written. The element is queued with its index so that the children find their XML
            // parent.
            if (type == 0)
                work.enqueue(qMakePair(index, element));
        }
    }
}

// Writes one child element per effect in index order, so the order of the effects in the style is
// carried by the order of the elements.
void WriteStyle(QDomDocument& document, QDomElement style, const KLStyle* effects)
{
    for (int i = 0; i < effects->GetEffectCount(); ++i)
    {
        QDomElement effect = WriterAppend(document, style, QStringLiteral("effect"));
        effect.setAttribute(QStringLiteral("UID"), effects->EffectAt(i));
        // Raw bytes cannot stand in an XML attribute, so they go out as two hex digits each: the
        // bytes 0A FF become "0aff". Hex digits are plain ASCII, so the Latin-1 conversion loses
        // nothing.
        effect.setAttribute(QStringLiteral("data"), QString::fromLatin1(effects->DataAt(i).toHex()));
        effect.setAttribute(QStringLiteral("enabled"), effects->IsEnabled(i) ? 1 : 0);
    }
}

// Stores all settings as attributes of one element, with flags written as 1 or 0. Every attribute
// is written even when its feature is switched off, so the disabled values are kept as well.
void WriteTransformation(QDomElement element, const KLBatchOutputSettings::Transformation& t)
{
    element.setAttribute(QStringLiteral("transformationState"), t.state ? 1 : 0);
    element.setAttribute(QStringLiteral("transformationAngle"), t.angle);
    element.setAttribute(QStringLiteral("transformationBlending"), t.blending);
    element.setAttribute(QStringLiteral("transformationOpacity"), t.opacity);
    element.setAttribute(QStringLiteral("transformationMargins"), KLBatchXml::MarginsText(t.margins));
    element.setAttribute(QStringLiteral("transformationShadowEnabled"), t.shadowEnabled ? 1 : 0);
    element.setAttribute(QStringLiteral("transformationShadowMode"), t.shadowMode);
    element.setAttribute(QStringLiteral("transformationShadowOpacity"), t.shadowOpacity);
    element.setAttribute(QStringLiteral("transformationShadowAngle"), t.shadowAngle);
    element.setAttribute(QStringLiteral("transformationShadowDistance"), t.shadowDistance);
    element.setAttribute(QStringLiteral("transformationShadowSize"), t.shadowSize);
    // name() gives the #rrggbb form, which has no alpha part; the shadow's opacity has an
    // attribute of its own.
    element.setAttribute(QStringLiteral("transformationShadowColor"), t.shadowColor.name());
    element.setAttribute(QStringLiteral("transformationBackgroundType"), t.backgroundType);
    element.setAttribute(QStringLiteral("transformationBackgroundColor"), t.backgroundColor.name());
    // The pattern and its offset share a single attribute, so whatever reads it has to take both
    // apart again.
    element.setAttribute(QStringLiteral("transformationBackgroundPattern"),
                         KLBatchXml::PatternText(t.backgroundPattern, t.backgroundPatternOffset));
    element.setAttribute(QStringLiteral("transformationBackgroundImage"), t.backgroundImage);
    element.setAttribute(QStringLiteral("transformationBackgroundOpacity"), t.backgroundOpacity);
    element.setAttribute(QStringLiteral("transformationBackgroundCustomOutput"), t.backgroundCustomOutput ? 1 : 0);
    element.setAttribute(QStringLiteral("transformationBackgroundCustomWidth"), t.backgroundCustomWidth);
    element.setAttribute(QStringLiteral("transformationBackgroundCustomHeight"), t.backgroundCustomHeight);
}

// Turns each group of output settings into its own child element. The settings are read through
// their getters, and the groups do not depend on one another.
void WriteOutput(QDomDocument& document, QDomElement output, const KLBatchOutputSettings* settings)
{
    QDomElement imageSize = WriterAppend(document, output, QStringLiteral("imageSize"));
    imageSize.setAttribute(QStringLiteral("restriction"), int(settings->GetRestriction()));
    // Size, side and unit are left out when the original size is kept, so a reader has to cope
    // with their absence. The resolution is written in either case.
    if (settings->GetRestriction() != KLBatchOutputSettings::RestrictionOriginal)
    {
        imageSize.setAttribute(QStringLiteral("size"), settings->GetSize());
        imageSize.setAttribute(QStringLiteral("side"), int(settings->GetSide()));
        imageSize.setAttribute(QStringLiteral("unit"), int(settings->GetUnit()));
    }
    imageSize.setAttribute(QStringLiteral("resolution"), settings->GetResolution());

    QString format;
    QByteArray formatSettings;
    // GetFormat fills both variables, so it has to run before either attribute is set.
    settings->GetFormat(format, formatSettings);
    QDomElement imageFormat = WriterAppend(document, output, QStringLiteral("imageFormat"));
    imageFormat.setAttribute(QStringLiteral("format"), format);
    imageFormat.setAttribute(QStringLiteral("data"), QString::fromLatin1(formatSettings.toHex()));

    WriterAppend(document, output, QStringLiteral("folder")).setAttribute(QStringLiteral("fileName"), settings->GetPath());
    WriterAppend(document, output, QStringLiteral("folderStructure"))
        .setAttribute(QStringLiteral("type"), int(settings->GetFolderStructure()));

    QDomElement naming = WriterAppend(document, output, QStringLiteral("naming"));
    naming.setAttribute(QStringLiteral("prefixSeparator"), settings->GetPrefixSeparator());
    naming.setAttribute(QStringLiteral("suffixSeparator"), settings->GetSuffixSeparator());
    // Walks the naming parts by number, which relies on the enumerators from Prefix to Suffix
    // being consecutive.
    for (int i = KLBatchOutputSettings::Prefix; i <= KLBatchOutputSettings::Suffix; ++i)
    {
        const auto part = KLBatchOutputSettings::NamingPart(i);
        QDomElement element = WriterAppend(document, naming, NamingElementName(part));
        const int type = settings->GetNamingTemplate(part);
        element.setAttribute(QStringLiteral("type"), type);
        // Just two template types carry parameters. A running number starting at 1 with 3 digits
        // gets type, startAt="1" and count="3"; a custom text gets type and name; other types get
        // the type alone.
        if (type == KLBatchOutputSettings::CustomText)
            element.setAttribute(QStringLiteral("name"), settings->GetCustomTemplate(part));
        else if (type == KLBatchOutputSettings::RunningNumber)
        {
            element.setAttribute(QStringLiteral("startAt"), settings->GetStartNumber(part));
            element.setAttribute(QStringLiteral("count"), settings->GetDigitsCount(part));
        }
    }

    WriteTransformation(WriterAppend(document, output, QStringLiteral("transformation")),
                        settings->GetTransformationSettings());

    const KLBatchOutputSettings::Crop crop = settings->GetCropSettings();
    QDomElement cropElement = WriterAppend(document, output, QStringLiteral("crop"));
    cropElement.setAttribute(QStringLiteral("cropEnabled"), crop.enabled ? 1 : 0);
    cropElement.setAttribute(QStringLiteral("cropAlignment"), int(crop.alignment));
    cropElement.setAttribute(QStringLiteral("cropWidth"), crop.width);
    cropElement.setAttribute(QStringLiteral("cropHeight"), crop.height);

    // The profile is binary and is hex-encoded like the format settings; an empty profile gives an
    // empty attribute.
    WriterAppend(document, output, QStringLiteral("advancedOutput"))
        .setAttribute(QStringLiteral("ICCProfile"), QString::fromLatin1(settings->GetICCProfile().toHex()));
}
} // namespace

// Builds the document in memory and returns it as text indented by four spaces. The root is
// appended to the document because toString() writes only nodes that are in the tree. Each section
// element is created just before its writer runs, which fixes the order input, style, output.
QString KLBatchDocument::Serialize() const
{
    QDomDocument document(QStringLiteral("batch"));
    QDomElement root = document.createElement(QStringLiteral("root"));
    root.setAttribute(QStringLiteral("name"), d->documentName);
    document.appendChild(root);
    WriteInputs(document, WriterAppend(document, root, QStringLiteral("input")), d->inputModel);
    WriteStyle(document, WriterAppend(document, root, QStringLiteral("style")), d->style);
    WriteOutput(document, WriterAppend(document, root, QStringLiteral("output")), d->outputSettings);
    return document.toString(4);
}
