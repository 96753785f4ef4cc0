/*
 * A translucent bar holding one empty content widget without margins or spacing; callers get that
 * widget from Content and fill it with their own controls.
 */
#include "KLFooterBar.h"

#include <QtWidgets/QGridLayout>

KLFooterBar::KLFooterBar(QWidget* parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
{
    m_content->setObjectName(QStringLiteral("KLFOOTERBARCONTENT"));
    auto* layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setMargin(0);
    layout->addWidget(m_content, 0, 0);
    setAttribute(Qt::WA_TranslucentBackground);
}

KLFooterBar::~KLFooterBar() = default;

QWidget* KLFooterBar::Content() const
{
    return m_content;
}
