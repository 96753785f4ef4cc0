#pragma once

#include "KLDocumentInterface.h"
#include "TestAdjustment.h"

#include <QtCore/QSemaphore>

// Holds every composition of a document inside the apply step of an
// adjustment layer until the test lets it go on.
class HeldCompositions
{
public:
    explicit HeldCompositions(TestAdjustment& adjustment)
    {
        adjustment.onApply = [this] {
            m_entered.release();
            m_gate.acquire();
        };
    }

    // Waits for a held composition, then makes sure that the one held next
    // has nothing waiting behind it.
    void Settle(KLDocumentInterface* document)
    {
        m_entered.acquire();
        document->Recompose(QRect(0, 0, 1, 1));
        Next();
    }
    // Lets the held composition finish and waits for the next one.
    void Next()
    {
        m_gate.release();
        m_entered.acquire();
    }
    void Release() { m_gate.release(); }

private:
    QSemaphore m_entered;
    QSemaphore m_gate;
};
