/*
 * Empties a document in place: paths, colour samples, selection, the layers above index 0 and the
 * style, which ends up named Normal.
 */
#include "VNImageFilesReader.h"

#include "KLColorSampleModel.h"
#include "KLDocumentInterface.h"
#include "KLPathsListModel.h"
#include "KLStyle.h"
#include "KLStyleProxy.h"

void ResetDocumentContent(KLDocumentInterface* document)
{
    if (!document)
        return;
    if (KLPathsListModel* paths = document->GetPathListModel())
        paths->clear();
    if (KLColorSampleModel* samples = document->GetColorSamples())
        samples->clear();
    document->ClearSelection();
    const uint count = document->GetLayersCount();
    // The count is read once and index 1 deleted each time, as later layers move down: four layers
    // take three deletions.
    for (uint i = 1; i < count; ++i)
        document->DeleteLayer(1);
    if (KLStyleProxy* proxy = document->GetStyleProxy())
    {
        const KLStyle empty(QString(), QString(), nullptr, nullptr);
        proxy->LoadFromStyle(&empty);
        proxy->SetStyleUID(QStringLiteral("Normal"));
        proxy->SetStyleName(QStringLiteral("Normal"));
    }
}
