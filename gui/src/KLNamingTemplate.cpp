/*
 * Editor for a naming template: a type, a custom text, and a start number with a digit count. The
 * widgets themselves hold the values, so the getters and setters go straight to them. The type
 * decides which inputs are visible, and changes to the widgets end in the DataChanged signal. This
 * includes changes made through the setters, while setting a value that is already there emits
 * nothing.
 */
#include "KLNamingTemplate.h"

#include "ui_KLNamingTemplate.h"

#include <QtCore/QRegExp>
#include <QtGui/QRegExpValidator>

KLNamingTemplate::KLNamingTemplate(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_pForm(new Ui::NamingTemplate)
{
    m_pForm->setupUi(this);
    // Typed text is limited to word characters, so spaces, dots and slashes are refused. An empty
    // field is still possible, and GetCustomString can return an empty string. The validator
    // belongs to the edit field and is deleted with it.
    m_pForm->m_pCustomEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("\\w+")), m_pForm->m_pCustomEdit));
    // The extra inputs start hidden and appear when the type changes. This is done before the
    // signals are connected, so building the widget emits no DataChanged from here.
    m_pForm->m_pCustomEdit->hide();
    m_pForm->m_pStartLabel->hide();
    m_pForm->m_pStartSpin->hide();
    m_pForm->m_pDigitsLabel->hide();
    m_pForm->m_pDigitsSpin->hide();
    connect(m_pForm->m_pType, qOverload<int>(&QComboBox::currentIndexChanged), this, &KLNamingTemplate::OnTypeChanged);
    connect(m_pForm->m_pCustomEdit, &QLineEdit::textChanged, this, &KLNamingTemplate::OnCustomTextChanged);
    connect(m_pForm->m_pStartSpin, qOverload<int>(&QSpinBox::valueChanged), this, &KLNamingTemplate::OnNumberChanged);
    connect(m_pForm->m_pDigitsSpin, qOverload<int>(&QSpinBox::valueChanged), this, &KLNamingTemplate::OnDigitsChanged);
}

KLNamingTemplate::~KLNamingTemplate()
{
    delete m_pForm;
}

// The index in the combo box is used directly as the enum value, here and in SetType. The entries
// in the form must therefore stay in the order of the enum.
KLBatchOutputSettings::NamingTemplate KLNamingTemplate::GetType() const
{
    return KLBatchOutputSettings::NamingTemplate(m_pForm->m_pType->currentIndex());
}

void KLNamingTemplate::SetType(KLBatchOutputSettings::NamingTemplate type)
{
    m_pForm->m_pType->setCurrentIndex(type);
}

QString KLNamingTemplate::GetCustomString() const
{
    return m_pForm->m_pCustomEdit->text();
}

void KLNamingTemplate::SetCustomString(const QString& text)
{
    m_pForm->m_pCustomEdit->setText(text);
}

int KLNamingTemplate::GetStartNumber() const
{
    return m_pForm->m_pStartSpin->value();
}

void KLNamingTemplate::SetStartNumber(int number)
{
    m_pForm->m_pStartSpin->setValue(number);
}

int KLNamingTemplate::GetDigitsCount() const
{
    return m_pForm->m_pDigitsSpin->value();
}

void KLNamingTemplate::SetDigitsCount(int count)
{
    m_pForm->m_pDigitsSpin->setValue(count);
}

// Adds up the size from the single widgets, whether or not they are visible, so the hint leaves
// room for the number inputs and does not jump when the type changes. The width is that of the
// widest of three rows: the type, the start number and the digit count, the last two with the
// margins and spacing of their inner layout.
QSize KLNamingTemplate::sizeHint() const
{
    const QGridLayout* main = m_pForm->m_pMainLayout;
    const QGridLayout* digits = m_pForm->m_pDigitsLayout;
    const QMargins mainMargins = main->contentsMargins();
    const QMargins digitsMargins = digits->contentsMargins();
    const int mainSides = mainMargins.left() + mainMargins.right();
    const int rowSides = digitsMargins.left() + digitsMargins.right() + mainSides + digits->spacing();
    const int width = qMax(m_pForm->m_pType->sizeHint().width() + mainSides,
                           qMax(m_pForm->m_pStartLabel->sizeHint().width() +
                                    m_pForm->m_pStartSpin->sizeHint().width() + rowSides,
                                m_pForm->m_pDigitsLabel->sizeHint().width() +
                                    m_pForm->m_pDigitsSpin->sizeHint().width() + rowSides));
    // Three rows stacked: with a type height of 20, spin boxes of 22, spacings of 6 and 4 and no
    // margins, this gives 20 + 22 + 22 + 12 + 4 = 80. The custom text field is not part of the
    // sum.
    const int height = m_pForm->m_pType->sizeHint().height() + m_pForm->m_pStartSpin->sizeHint().height() +
                       m_pForm->m_pDigitsSpin->sizeHint().height() + 2 * main->spacing() + digits->spacing() +
                       mainMargins.top() + mainMargins.bottom() + digitsMargins.top() + digitsMargins.bottom();
    return QSize(width, height);
}

// Running numbers show the four number widgets, custom text shows the edit field, and other types
// show neither. Hidden inputs keep their values, so switching back brings them up again. The
// visibility is settled before DataChanged goes out.
void KLNamingTemplate::OnTypeChanged(int type)
{
    const bool number = type == KLBatchOutputSettings::RunningNumber;
    const bool custom = type == KLBatchOutputSettings::CustomText;
    m_pForm->m_pStartLabel->setVisible(number);
    m_pForm->m_pStartSpin->setVisible(number);
    m_pForm->m_pDigitsLabel->setVisible(number);
    m_pForm->m_pDigitsSpin->setVisible(number);
    m_pForm->m_pCustomEdit->setVisible(custom);
    emit DataChanged();
}

void KLNamingTemplate::OnCustomTextChanged(const QString&)
{
    emit DataChanged();
}

void KLNamingTemplate::OnNumberChanged(int)
{
    emit DataChanged();
}

void KLNamingTemplate::OnDigitsChanged(int)
{
    emit DataChanged();
}
