// SPDX-License-Identifier: MIT
#include "window/errors/error_display.h"

#include "dialogs/focus_return.h"
#include "runtime/exceptions.h"
#include "runtime/type_name.h"
#include "window/errors/memory_reserve.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cxxabi.h>
#include <exception>
#include <limits>
#include <typeinfo>
#include <utility>

namespace window {

namespace {

QString Demangled(const std::type_info& type) {
    return QString::fromStdString(rt::TypeName(type));
}

QPointer<QWidget>& BoxOwner() {
    static QPointer<QWidget> owner;
    return owner;
}

ErrorPresenter& CurrentPresenter() {
    static ErrorPresenter presenter = ExecErrorBox;
    return presenter;
}

QString UnknownErrorText() {
    return QCoreApplication::translate("window::ErrorDisplay", "Unknown error");
}

// The code of the last character, a pair of surrogates taken as one.
char32_t LastCodePoint(const QString& text) {
    const qsizetype n = text.size();
    if (n >= 2 && text[n - 1].isLowSurrogate() && text[n - 2].isHighSurrogate()) {
        return QChar::surrogateToUcs4(text[n - 2], text[n - 1]);
    }
    return text[n - 1].unicode();
}

constexpr qsizetype kMeasuredLength = 4096;
constexpr qsizetype kParagraphLength = 16384;

// Qt's box grows with its text and wraps it at most to a fixed width: a text that would then
// stand taller than half the screen is shown in a scrolling view of that size instead, wrapped
// anywhere, so that the box fits the screen and every character of the text can be read.
void FitLongTextToScreen(QMessageBox& box, const QString& text) {
    QScreen* screen = QGuiApplication::primaryScreen();
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!screen || !label || !grid) {
        return;
    }
    const QRect room = screen->availableGeometry();
    // Qt's box is at most this wide (screen width - 480, up to 1000); the icon, the margins
    // and the view's scroll bar take the rest.
    const int boxWidth = std::min(room.width() - 480, 1000);
    const QSize view(std::max(boxWidth - 120, 200), room.height() / 2);
    // A long text is measured by its length, as measuring it would take long.
    const QFontMetrics metrics = label->fontMetrics();
    const int needed =
        text.size() > kMeasuredLength
            ? int(std::min<qint64>(text.size() * metrics.averageCharWidth() / view.width() + 1,
                                   std::numeric_limits<int>::max() / 2 / metrics.lineSpacing()) *
                  metrics.lineSpacing())
            : metrics
                  .boundingRect(QRect(0, 0, view.width(), std::numeric_limits<int>::max() / 2),
                                Qt::TextWrapAnywhere, text)
                  .height();
    if (needed <= view.height()) {
        return;
    }
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    auto* shown = new QPlainTextEdit(&box);
    shown->setObjectName(QStringLiteral("ErrorText"));
    shown->setReadOnly(true);
    // The view lays out a paragraph whole: a very long one is cut into paragraphs of a bounded
    // length, so that only what is in view is laid out.
    QString paragraphs;
    paragraphs.reserve(text.size() + text.size() / kParagraphLength);
    for (qsizetype i = 0; i < text.size(); i += kParagraphLength) {
        if (i > 0 && text[i - 1] != u'\n') {
            paragraphs += u'\n';
        }
        paragraphs += QStringView(text).mid(i, kParagraphLength);
    }
    shown->setPlainText(paragraphs);
    shown->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    shown->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    shown->setFrameShape(QFrame::NoFrame);
    shown->setFocusPolicy(Qt::NoFocus);
    shown->setBackgroundVisible(false);
    shown->viewport()->setAutoFillBackground(false);
    shown->setFixedSize(view);
    grid->removeWidget(label);
    label->hide();
    grid->addWidget(shown, row, column, rows, columns);
}

} // namespace

ErrorReport DescribeCurrentException() {
    if (!std::current_exception()) {
        return {QString(), UnknownErrorText()};
    }
    try {
        throw;
    } catch (const rt::Exception& e) {
        return {QString::fromUtf8(e.ClassName()), QString::fromStdString(e.Message())};
    } catch (const std::exception& e) {
        return {Demangled(typeid(e)),
                OutOfMemoryInFlight()
                    ? QCoreApplication::translate("window::ErrorDisplay", "Out of memory")
                    : QString::fromUtf8(e.what())};
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return {type ? Demangled(*type) : QString(), UnknownErrorText()};
    }
}

QString WithPeriod(const QString& message) {
    if (message.isEmpty() || LastCodePoint(message) <= U'.') {
        return message;
    }
    return message + u'.';
}

std::unique_ptr<QMessageBox> MakeErrorBox(const QString& title, const QString& text) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, title, text, QMessageBox::Ok,
                                             BoxOwner().data());
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    FitLongTextToScreen(*box, text);
    return box;
}

void SetErrorBoxOwner(QWidget* window) {
    BoxOwner() = window;
}

void ExecErrorBox(const QString& title, const QString& text) {
    MakeErrorBox(title, text)->exec();
}

ErrorPresenter SetErrorPresenter(ErrorPresenter presenter) {
    if (!presenter) {
        presenter = ExecErrorBox;
    }
    return std::exchange(CurrentPresenter(), std::move(presenter));
}

void PresentErrorBox(const QString& title, const QString& text) {
    // A copy: the presenter may replace itself while its box is up.
    const ErrorPresenter presenter = CurrentPresenter();
    presenter(title, text);
}

void ShowError(const QString& message) {
    const chart::TFocusReturn focus;
    PresentErrorBox(QCoreApplication::applicationName(), WithPeriod(message));
}

void ShowCurrentException() noexcept {
    // At the end of memory the reserve makes room for the box, and is taken again once the box
    // is gone and what failed has let go of its memory.
    const bool outOfMemory = OutOfMemoryInFlight();
    if (outOfMemory) {
        SpendMemoryReserve();
    }
    try {
        ShowError(DescribeCurrentException().message);
    } catch (...) {
        // Not even the box could be shown (out of memory): the error ends here unseen, and
        // the program goes on.
    }
    if (outOfMemory) {
        RetakeMemoryReserve();
    }
}

void PostCurrentException() noexcept {
    const bool outOfMemory = OutOfMemoryInFlight();
    if (outOfMemory) {
        SpendMemoryReserve();
    }
    bool posted = false;
    try {
        const QString message = DescribeCurrentException().message;
        posted = QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [message] {
                Guarded([&] { ShowError(message); });
                RetakeMemoryReserve();
            },
            Qt::QueuedConnection);
    } catch (...) {
        // Not even the box could be posted (out of memory): the error ends here unseen.
    }
    // No box is to come that would take the reserve again afterwards.
    if (outOfMemory && !posted) {
        RetakeMemoryReserve();
    }
}

} // namespace window
