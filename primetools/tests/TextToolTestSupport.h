#pragma once
// Fixtures of the text tool tests: DejaVu Sans as the application font, the
// tool on a shown view of a small white document, key and mouse events sent
// to the view's scene, a text layer's values and pixels as plain data, and
// modal dialogs answered by a timer.

#include "KLDocumentLockers.h"
#include "KLMessageBox.h"
#include "KLWidget.h"
#include "KeloUndoStack.h"
#include "ViewToolMouseSupport.h"
#include "texttoolprivate/KLWarpTextDialog.h"
#include "texttoolprivate/TextTool_p.h"

#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <functional>

namespace TextToolTest
{
// Text results must not depend on the machine's fonts.
inline void UseDejaVuSans()
{
    static const bool loaded =
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) >= 0;
    if (loaded)
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
}

// The eleven values of a text layer and its pixels.
struct TextLayerState
{
    QString values;
    QRect rect;
    QVector<quint32> pixels;
};

inline TextLayerState ReadTextLayer(KLDocumentInterface* document, uint index)
{
    TextLayerState state;
    const QMatrix4x4 m = document->GetTextLayerTransformation(index);
    QStringList matrix;
    for (int i = 0; i < 16; ++i)
        matrix << QString::number(double(m.constData()[i]));
    state.values = QStringLiteral("text=%1 font=%2 colour=%3 position=%4,%5 render=%6 style=%7 vertical=%8 "
                                  "bend=%9 h=%10 v=%11 matrix=%12")
                       .arg(document->GetLayerText(index), document->GetLayerFont(index).toString(),
                            document->GetLayerBrush(index).color().name(QColor::HexArgb))
                       .arg(document->GetTextLayerOffset(index).x())
                       .arg(document->GetTextLayerOffset(index).y())
                       .arg(document->GetTextLayerRenderMode(index))
                       .arg(document->GetTextLayerStyle(index))
                       .arg(int(document->GetTextLayerOrientation(index)))
                       .arg(document->GetTextLayerBend(index))
                       .arg(document->GetTextLayerHDistortion(index))
                       .arg(document->GetTextLayerVDistortion(index))
                       .arg(matrix.join(QLatin1Char(',')));
    KLDocumentLayerLockerForRead locker(document, index);
    state.rect = document->GetLayerOffset(index);
    if (const KLDocumentInterface::Image* image = document->GetLayerImage(index))
    {
        for (int y = 0; y < image->GetHeight(); ++y)
            for (int x = 0; x < image->GetWidth(); ++x)
                state.pixels << image->GetColor(x, y).argb;
    }
    return state;
}

// Calls answer once for each modal widget shown while it lives.
class ModalAnswerer
{
public:
    explicit ModalAnswerer(std::function<void(QWidget*)> answer)
        : m_answer(std::move(answer))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last || !modal->isVisible())
                return;
            m_last = modal;
            // A framed dialog shows its content's title.
            auto* frame = qobject_cast<KLWidget*>(modal);
            titles << (modal->windowTitle().isEmpty() && frame ? frame->Content()->windowTitle()
                                                                : modal->windowTitle());
            m_answer(modal);
        });
        m_timer.start();
    }
    QStringList titles;

private:
    std::function<void(QWidget*)> m_answer;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

// Clicks the message box button with that text; keeps the box's text.
inline std::function<void(QWidget*)> PressBoxButton(const QString& buttonText, QStringList* texts = nullptr,
                                                    QStringList* buttons = nullptr)
{
    return [buttonText, texts, buttons](QWidget* modal) {
        auto* box = qobject_cast<KLMessageBox*>(modal);
        if (!box)
            return;
        if (texts)
        {
            if (auto* text = box->findChild<QTextBrowser*>(QStringLiteral("KLMESSBOXTEXTLABEL")))
                *texts << text->toPlainText();
        }
        for (QPushButton* button : box->findChildren<QPushButton*>())
        {
            if (buttons)
                *buttons << button->text();
        }
        for (QPushButton* button : box->findChildren<QPushButton*>())
        {
            if (button->text() == buttonText)
            {
                button->click();
                return;
            }
        }
    };
}

struct FontsFirst
{
    FontsFirst() { UseDejaVuSans(); }
};

// The text tool on a shown 160 x 80 white document with one raster layer,
// its settings loaded (the defaults: no user values in these tests) and the
// tool active.
struct TextBench : FontsFirst, ViewToolMouse::ToolBench<TextToolPrivate>
{
    explicit TextBench(const QList<quint32>& colours = {0xFFFFFFFFu})
        : ToolBench(QSize(160, 80), colours)
    {
        tool->LoadSettings();
        if (!Activate())
            qWarning("text tool not activated");
    }

    KLDocumentInterface* Document() const { return shown->document; }
    VNDocumentView* View() const { return shown->View(); }
    QGraphicsScene* Scene() const { return shown->Scene(); }
    KeloUndoStack* Stack() const { return View()->GetHistory(); }
    QItemSelectionModel* Selection() const { return View()->GetLayerSelection(); }

    template <class Control>
    Control* Bar(const char* name) const
    {
        return tool->GetToolBar()->findChild<Control*>(QLatin1String(name));
    }

    // The selected layer indexes (row + 1).
    QList<int> Selected() const
    {
        QList<int> indexes;
        for (const QModelIndex& index : Selection()->selectedIndexes())
            indexes << index.row() + 1;
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    }
    void Pick(int index) const
    {
        Selection()->setCurrentIndex(Selection()->model()->index(index - 1, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // Sends a scene press and release; answers whether the press was kept.
    bool Click(const QPointF& at, Qt::MouseButton button = Qt::LeftButton) const
    {
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setScenePos(at);
        press.setButton(button);
        press.setButtons(button);
        press.setButtonDownScenePos(button, at);
        const bool kept = QCoreApplication::sendEvent(Scene(), &press);
        ViewToolTest::SendSceneMouse(Scene(), QEvent::GraphicsSceneMouseRelease, at, button);
        return kept;
    }
    void Move(const QPointF& at) const
    {
        ViewToolTest::SendSceneMouse(Scene(), QEvent::GraphicsSceneMouseMove, at, Qt::NoButton);
    }
    // Sends a key press to the scene; answers whether it was kept (a scene
    // without a focus item ignores a key the tool lets pass).
    bool Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString()) const
    {
        return SendKey(Scene(), QEvent::KeyPress, key, modifiers, text);
    }
    bool Override(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        return SendKey(Scene(), QEvent::ShortcutOverride, key, modifiers, QString());
    }
    static bool SendKey(QGraphicsScene* scene, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                        const QString& text)
    {
        QKeyEvent event(type, key, modifiers, text);
        // As the application sends them: an override starts ignored.
        event.setAccepted(type != QEvent::ShortcutOverride);
        return QCoreApplication::sendEvent(scene, &event) && event.isAccepted();
    }
    // Types the text one key per UTF-16 unit (a surrogate pair as one key).
    void Type(const QString& text) const
    {
        for (int i = 0; i < text.size(); ++i)
        {
            if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            {
                Key(int(QChar::surrogateToUcs4(text.at(i), text.at(i + 1))), Qt::NoModifier, text.mid(i, 2));
                ++i;
                continue;
            }
            Key(int(text.at(i).toUpper().unicode()), Qt::NoModifier, QString(text.at(i)));
        }
    }
    // A new text layer with the text, made with the tool at the point and
    // applied: one "New text layer" step.
    void MakeTextLayer(const QString& text, const QPointF& at = QPointF(20, 20)) const
    {
        Click(at);
        Type(text);
        Key(Qt::Key_Return);
    }
};
} // namespace TextToolTest
