#include "KLMdiArea.h"

#include "KLLog.h"

#include <QtWidgets/QMainWindow>

KLMdiArea* KLMdiArea::m_pInstance = nullptr;

KLMdiArea::KLMdiArea(QMainWindow* window)
    : QObject(window)
    , m_mainWindow(window)
{
    if (m_pInstance)
    {
        KL_LOG_ERROR("src\\KLMdiArea", QStringLiteral("You can't create more than one global data object."));
        throw 0;
    }
    m_pInstance = this;
}

KLMdiArea::~KLMdiArea()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

KLMdiArea* KLMdiArea::instance()
{
    return m_pInstance;
}

QMainWindow* KLMdiArea::MainWindow()
{
    return m_pInstance ? m_pInstance->m_mainWindow : nullptr;
}
