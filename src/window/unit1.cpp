#include "window/unit1.h"

#include "chart/chart_view.h"
#include "core/plot_node.h"
#include "core/solve_command.h"
#include "regional/decimal_separator.h"
#include "ui_unit1.h"
#include "window/bit_btn.h"
#include "window/error_display.h"
#include "window/frame_extents.h"
#include "window/pictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace window {

TForm1* Form1 = nullptr;

namespace {

// Where the stored layout puts the window's outer frame, in screen pixels; uic applies only
// the size of a top-level form.
constexpr QRect kDesignedFrame(192, 114, 870, 580);

// The layout was made for a screen of 96 pixels per inch, on which the window font's "0" is
// 13 pixels high.
constexpr double kDesignedDensity = 96.0;
constexpr int kDesignedTextHeight = 13;

// The pixel height of a font that the stored layout gives in points, on the screen for which
// it was made.
int DesignedPixelHeight(const QFont& font) {
    return qRound(font.pointSizeF() * kDesignedDensity / 72.0);
}

QRect Scaled(const QRect& r, double scale) {
    const int left = qRound(r.left() * scale);
    const int top = qRound(r.top() * scale);
    const int right = qRound((r.left() + r.width()) * scale);
    const int bottom = qRound((r.top() + r.height()) * scale);
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

int TextHeight(const QFont& font) {
    const QFontMetricsF metrics(font);
    return int(std::ceil(metrics.ascent())) + int(std::ceil(metrics.descent()));
}

QSize CaptionSize(const QFont& font, const QString& caption) {
    const QFontMetricsF metrics(font);
    const QString shown = QString(caption).remove(u'&');
    const QRectF ink = metrics.boundingRect(shown); // the baseline at y = 0
    const double right = std::max(metrics.horizontalAdvance(shown), ink.right());
    const double below = std::max(metrics.descent(), ink.bottom());
    return QSize(int(std::ceil(right)), int(std::ceil(metrics.ascent())) + int(std::ceil(below)));
}

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()) {
    Form1 = this;
    struct ResetOnFailure {
        TForm1* form;
        bool done = false;
        ~ResetOnFailure() {
            if (!done && Form1 == form) {
                Form1 = nullptr;
            }
        }
    } reset{this};

    LoadPictures();
    ui_->setupUi(this);
    Edit1 = ui_->Edit1;
    Edit2 = ui_->Edit2;
    Edit3 = ui_->Edit3;
    Edit4 = ui_->Edit4;
    Chart1 = ui_->Chart1;
    Button1 = ui_->Button1;
    BitBtn1 = ui_->BitBtn1;
    Label1 = ui_->Label1;
    Label2 = ui_->Label2;
    Label3 = ui_->Label3;

    core::CreateChart1(chart1_);
    Series1 = &chart1_.Series(0);
    Series2 = &chart1_.Series(1);
    Series3 = &chart1_.Series(2);
    Series4 = &chart1_.Series(3);
    Chart1->setChart(&chart1_);

    decimalSeparator_ = regional::SystemDecimalSeparator();
    ScaleToScreen();
    // Any text of any length can be typed or pasted; Qt's default would cut it at 32767.
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4}) {
        edit->setMaxLength(std::numeric_limits<int>::max());
    }
    // The whole text of Edit1 is selected at start.
    Edit1->selectAll();

    // Keys that the buttons and the chart leave to the window: the access key of a button
    // without Alt, and the arrow keys on a button.
    for (QAbstractButton* button : ui_->Client->findChildren<QAbstractButton*>()) {
        button->installEventFilter(this);
    }
    Chart1->installEventFilter(this);
    // An edit box keeps its arrow keys for the caret.
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4}) {
        edit->installEventFilter(this);
    }
    // Keys that no control takes end at the scroll box: the content never scrolls by key.
    ui_->ScrollBox->installEventFilter(this);
    ui_->ScrollBox->viewport()->installEventFilter(this);

    // A button's access key works also with Shift held (Alt+Shift+C, as with Caps Lock).
    for (QAbstractButton* button : ui_->Client->findChildren<QAbstractButton*>()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
        if (mnemonic.isEmpty()) {
            continue;
        }
        auto* shifted = new QShortcut(
            QKeySequence(QKeyCombination(mnemonic[0].keyboardModifiers() | Qt::ShiftModifier,
                                         mnemonic[0].key())),
            this);
        connect(shifted, &QShortcut::activated, button, [button] { button->animateClick(); });
    }

    // Where the window system leaves Alt+F4 to the program, the window closes itself.
    auto* closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);

    // The control that receives the focus is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && ui_->Client->isAncestorOf(now)) {
            ScrollIntoView(now);
        }
    });

    reset.done = true;
}

TForm1::~TForm1() {
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    Chart1->setChart(nullptr);
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

QScrollArea* TForm1::ScrollBox() const {
    return ui_->ScrollBox;
}

void TForm1::ScrollIntoView(QWidget* control) {
    QRect r(control->mapTo(ui_->Client, QPoint(0, 0)), control->size());
    const QSize view = ui_->ScrollBox->viewport()->size();
    const auto show = [](QScrollBar* bar, int first, int last, int room) {
        if (last >= bar->value() + room) {
            bar->setValue(last + 1 - room);
        }
        if (first < bar->value()) {
            bar->setValue(first);
        }
    };
    show(ui_->ScrollBox->horizontalScrollBar(), r.left(), r.right(), view.width());
    show(ui_->ScrollBox->verticalScrollBar(), r.top(), r.bottom(), view.height());
}

QList<QWidget*> TForm1::ArrowOrder() const {
    QList<QWidget*> order;
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (w->parentWidget() == ui_->Client && !qobject_cast<QLabel*>(w)) {
            order.append(w);
        }
    }
    return order;
}

void TForm1::ScaleToScreen() {
    // The density as Qt reports it in its logical pixels: Qt's device pixel ratio, a whole
    // number (main), multiplies everything alike, and this rule scales what it leaves.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const double density = screen ? screen->logicalDotsPerInch() : kDesignedDensity;
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;

    // 1. The window font grows with the density (-11 becomes -14 at 120 pixels per inch).
    QFont windowFont = font();
    windowFont.setPixelSize(qRound(DesignedPixelHeight(windowFont) * density / kDesignedDensity));
    setFont(windowFont);

    // 2. The height of "0" in it gives the factor for every control and its own font.
    measuredTextHeight_ = TextHeight(windowFont);
    layoutScale_ = measuredTextHeight_ == kDesignedTextHeight
                       ? 1.0
                       : double(measuredTextHeight_) / kDesignedTextHeight;
    QRect extent;
    for (QWidget* control : ui_->Client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect stored = control->geometry();
        QRect placed = Scaled(stored, layoutScale_);
        if (control->testAttribute(Qt::WA_SetFont)) {
            QFont own = control->font();
            const int storedHeight = DesignedPixelHeight(own);
            own.setPixelSize(qRound(storedHeight * layoutScale_));
            control->setFont(own);
            if (qobject_cast<QLineEdit*>(control)) {
                // An edit box's height follows its font: the text's line and the room that
                // the stored box keeps around it.
                QFont storedFont = own;
                storedFont.setPixelSize(storedHeight);
                // Never less than the box needs to show its line in a face other than the
                // stored one.
                placed.setHeight(
                    std::max(TextHeight(own) + stored.height() - TextHeight(storedFont),
                             control->minimumSizeHint().height()));
            }
        }
        if (auto* label = qobject_cast<QLabel*>(control)) {
            // A label takes the size of its caption, from its top left corner.
            placed.setSize(CaptionSize(label->font(), label->text()));
        }
        control->setGeometry(placed);
        extent |= placed;
    }
    // The content that the scroll bars reach: every control, from the client's corner.
    ui_->Client->setFixedSize(extent.right() + 1, extent.bottom() + 1);

    // 3. The outer frame keeps its stored place and size in screen pixels.
    designedFrame_ =
        QRect(qRound(kDesignedFrame.x() / ratio), qRound(kDesignedFrame.y() / ratio),
              qRound(kDesignedFrame.width() / ratio), qRound(kDesignedFrame.height() / ratio));
    resize(designedFrame_.size());
    move(designedFrame_.topLeft());
}

void TForm1::Button1Click(QObject* /*Sender*/) {
    // Whatever the run's end, the chart shows what it holds now, also behind an error box.
    struct Repaint {
        QWidget* chart;
        ~Repaint() { chart->update(); }
    } repaint{Chart1};

    const std::array<QLineEdit*, 4> edits{Edit1, Edit2, Edit3, Edit4};
    const core::EditReader readEdit = [&edits](int index) -> std::string {
        return edits.at(static_cast<std::size_t>(index - 1))->text().toStdString();
    };
    core::SolveCommand(readEdit, decimalSeparator_, chart1_, *Series1, *Series2);
}

void TForm1::Button1Clicked() {
    Guarded([this] { Button1Click(Button1); });
}

bool TForm1::event(QEvent* event) {
    return Guarded(false, [&] { return HandleEvent(event); });
}

bool TForm1::HandleEvent(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::LocaleChange:
        decimalSeparator_ = regional::SystemDecimalSeparator();
        break;
    case QEvent::WindowStateChange:
        // A start maximised or minimised comes back to the stored frame when restored.
        // The window manager changes its frame around the window after the change (fewer
        // borders while maximised): the frame is fitted again while it settles.
        if (restoreDesignedFrame_ && windowState() == Qt::WindowNoState) {
            restoreDesignedFrame_ = false;
            restoring_.start();
            for (const int ms : {0, 100, 400, 900}) {
                QTimer::singleShot(ms, this, [this] { RestoreDesignedFrame(); });
            }
        }
        break;
    case QEvent::Show:
        if (!shown_) {
            shown_ = true;
            restoreDesignedFrame_ =
                windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
        }
        FitFrameToDesignedSize();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        FitFrameToDesignedSize();
        if (restoring_.isValid() && windowState() == Qt::WindowNoState) {
            QTimer::singleShot(0, this, [this] { RestoreDesignedFrame(); });
        }
        break;
    default:
        break;
    }
    return handled;
}

void TForm1::FitFrameToDesignedSize() {
    // The stored size is that of the outer frame. Where the window system adds a frame, its
    // size is known only once the window is on the screen; the client area then gives way
    // to it, once, unless the window has already been sized otherwise.
    if (frameFitted_ || !isVisible() || !windowHandle()) {
        return;
    }
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull()) {
        return;
    }
    frameFitted_ = true;
    if (size() == designedFrame_.size() && windowState() == Qt::WindowNoState) {
        resize(designedFrame_.size().shrunkBy(frame));
    }
}

void TForm1::RestoreDesignedFrame() {
    if (!restoring_.isValid() || windowState() != Qt::WindowNoState) {
        return;
    }
    if (restoring_.hasExpired(1000)) {
        restoring_.invalidate();
        return;
    }
    const QRect client = designedFrame_ - FrameExtents(windowHandle());
    frameFitted_ = true;
    if (geometry() != client) {
        setGeometry(client);
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    return Guarded(false, [&] {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        if (watched == ui_->ScrollBox || watched == ui_->ScrollBox->viewport()) {
            return true;
        }
        return HandleControlKey(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event));
    });
}

bool TForm1::HandleControlKey(QWidget* control, const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // In a single-line edit box Up and Down move the caret like Left and Right.
        if (key.key() == Qt::Key_Up || key.key() == Qt::Key_Down) {
            const bool mark = key.modifiers() & Qt::ShiftModifier;
            if (key.key() == Qt::Key_Up) {
                edit->cursorBackward(mark);
            } else {
                edit->cursorForward(mark);
            }
            return true;
        }
        return false;
    }
    // A control that takes no characters lets a button's access key work without Alt.
    for (QAbstractButton* button : ui_->Client->findChildren<QAbstractButton*>()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
        if (!mnemonic.isEmpty() && mnemonic[0].key() == key.key() && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    if (!qobject_cast<QAbstractButton*>(control) || !chart::IsArrowKey(key.key())) {
        return false;
    }
    // On a button the arrow keys move through the tab order, Chart1 included, wrapping.
    const bool forward = key.key() == Qt::Key_Right || key.key() == Qt::Key_Down;
    const QList<QWidget*> order = ArrowOrder();
    const qsizetype count = order.size();
    qsizetype i = order.indexOf(control);
    for (qsizetype step = 0; i >= 0 && step < count; ++step) {
        i = (i + (forward ? 1 : count - 1)) % count;
        if (order[i]->isEnabled() && order[i]->isVisible()) {
            order[i]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            break;
        }
    }
    return true;
}

} // namespace window
