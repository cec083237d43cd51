/*
 * Turns the exception being handled into a box the user can dismiss. ShowCurrentException takes
 * its message from DescribeCurrentException, and ShowError adds the period and hands it to the
 * current presenter, by default ExecErrorBox. PostCurrentException reads the message at once but
 * leaves the box to the event loop. Both end every failure of their own, so a handler can call
 * them last.
 */
#include "window/error_display.h"

#include "runtime/exceptions.h"
#include "runtime/type_name.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <cxxabi.h>
#include <exception>
#include <new>
#include <typeinfo>
#include <utility>

namespace window {

namespace {

QString Demangled(const std::type_info& type) {
    return QString::fromStdString(rt::TypeName(type));
}

ErrorPresenter& CurrentPresenter() {
    static ErrorPresenter presenter = ExecErrorBox;
    return presenter;
}

// The code of the last character, a pair of surrogates taken as one.
char32_t LastCodePoint(const QString& text) {
    const qsizetype n = text.size();
    if (n >= 2 && text[n - 1].isLowSurrogate() && text[n - 2].isHighSurrogate()) {
        return QChar::surrogateToUcs4(text[n - 2], text[n - 1]);
    }
    // Needs a text of at least one character; WithPeriod tests for empty first.
    return text[n - 1].unicode();
}

} // namespace

ErrorReport DescribeCurrentException() {
    // A bare throw with no exception in flight would call std::terminate.
    if (!std::current_exception()) {
        return {QString(), QStringLiteral("Unknown error")};
    }
    try {
        // Thrown again only to sort it by type; bad_alloc must stand before std::exception, its
        // base, or its own text would never be reached.
        throw;
    } catch (const rt::Exception& e) {
        return {QString::fromUtf8(e.ClassName()), QString::fromStdString(e.Message())};
    } catch (const std::bad_alloc& e) {
        return {Demangled(typeid(e)), QStringLiteral("Out of memory")};
    } catch (const std::exception& e) {
        return {Demangled(typeid(e)), QString::fromUtf8(e.what())};
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return {type ? Demangled(*type) : QString(), QStringLiteral("Unknown error")};
    }
}

// Compares character codes, not punctuation: "Failed" ends in U+0064, above U+002E, and becomes
// "Failed."; "Stop!" ends in U+0021 and stays.
QString WithPeriod(const QString& message) {
    if (message.isEmpty() || LastCodePoint(message) <= U'.') {
        return message;
    }
    return message + u'.';
}

std::unique_ptr<QMessageBox> MakeErrorBox(const QString& title, const QString& text) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    return box;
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
    // The box runs an event loop in which the focused widget may be destroyed; the QPointer is
    // then null and the focus is left alone.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    PresentErrorBox(QCoreApplication::applicationName(), WithPeriod(message));
    if (focus) {
        if (QWidget* window = focus->window(); window->isVisible()) {
            window->activateWindow();
        }
        focus->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void ShowCurrentException() noexcept {
    try {
        ShowError(DescribeCurrentException().message);
    } catch (...) {
        // Not even the box could be shown (out of memory): the error ends here unseen, and
        // the program goes on.
    }
}

void PostCurrentException() noexcept {
    try {
        // Read now, as the exception is gone when the queued call runs; the lambda keeps its own
        // copy of the text.
        const QString message = DescribeCurrentException().message;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [message] { Guarded([&] { ShowError(message); }); },
            Qt::QueuedConnection);
    } catch (...) {
    }
}

} // namespace window
