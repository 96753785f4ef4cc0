#pragma once
// The stage of the dialog tests (ImageOperationTestSupport.h) with the
// "A&djust" menu, and the closing of modal boxes when they turn up.

#include "AdjustmentsTestSupport.h"
#include "ImageOperationTestSupport.h"

namespace AdjustmentsTest
{
class DialogStage : public ImageOperationTest::DialogStage
{
public:
    DialogStage()
        : ImageOperationTest::DialogStage(VNMenuManager::AdjustMenu, QStringLiteral("A&djust"), &Pattern)
    {
    }
};

using ImageOperationTest::ModalCloser;
} // namespace AdjustmentsTest
