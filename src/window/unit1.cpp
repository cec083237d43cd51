#include "window/unit1.h"

#include "chart/chart_view.h"
#include "core/plot_node.h"
#include "core/solve_command.h"
#include "regional/decimal_separator.h"
#include "ui_unit1.h"
#include "window/bit_btn.h"
#include "window/error_display.h"
#include "window/pictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QWindow>
#include <array>
#include <string>

namespace window {

TForm1* Form1 = nullptr;

namespace {

// Where the stored layout puts the window's outer frame; uic applies only the size of a
// top-level form.
constexpr QPoint kDesignedPosition(192, 114);

bool IsArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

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
    designedSize_ = size();
    move(kDesignedPosition);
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

    // Where the window system leaves Alt+F4 to the program, the window closes itself.
    auto* closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);

    // The control that receives the focus is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && ui_->Client->isAncestorOf(now)) {
            ui_->ScrollBox->ensureWidgetVisible(now, 0, 0);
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

QList<QWidget*> TForm1::ArrowOrder() const {
    QList<QWidget*> order;
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (w->parentWidget() == ui_->Client && !qobject_cast<QLabel*>(w)) {
            order.append(w);
        }
    }
    return order;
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
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        FitFrameToDesignedSize();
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
    if (size() == designedSize_ && windowState() == Qt::WindowNoState) {
        resize(designedSize_.shrunkBy(frame));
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
    if (!qobject_cast<QAbstractButton*>(control) || !IsArrowKey(key.key())) {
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
