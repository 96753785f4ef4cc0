/*
 * Builds a new colour transform stack on each call: first the channel model's current filter, then
 * the step from the document's ICC profile to the working RGB profile. The model keeps no pointer
 * to the stack.
 */
#include "KLDocumentModel.h"

#include "KLChannelModel.h"
#include "KLColorTransformStack.h"
#include "KLDocumentInterface.h"
#include "KLRGBA32ColorProfileTransform.h"
#include "KLRGBChannelFilter.h"
#include "VNCMSManager.h"
#include "VNCMSProfile.h"

KLColorTransformBase* KLDocumentModel::CreateComplexFilter() const
{
    KLColorTransformStack* stack = new KLColorTransformStack;
    // Without a document the caller gets an empty stack, not null.
    if (!m_document)
        return stack;
    if (const KLChannelModel* channels = m_document->GetChannelModel())
        stack->Push(new KLRGBChannelFilter(channels->CurrentFilter()));
    if (VNCMSManager* manager = VNCMSManager::GetInstance())
        stack->Push(new KLRGBA32ColorProfileTransform(m_document->GetICCProfile(),
                                                      manager->GetRGBProfile(manager->GetWorkingRGBIndex())));
    return stack;
}
