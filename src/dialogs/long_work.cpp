// SPDX-License-Identifier: MIT
// The progress dialog of long work, and the events processed while the work goes on.
#include "dialogs/long_work.h"

#include "dialogs/focus_return.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace dialogs {

namespace {

// The events are processed at most this often while work runs on the window's thread.
constexpr int kPumpMs = 25;
// The dialog's bar runs from 0 to this.
constexpr int kBarSteps = 1000;

// The long work under way, innermost last (the window's thread only).
std::vector<rt::TProgress*>& Running() {
    static std::vector<rt::TProgress*> running;
    return running;
}

// Keeps the user's input from a window while its long work runs, as a modal dialog would,
// but lets the hover through (the readout follows the mouse) and a close of the window, which
// cancels the work.
class TInputBlock final : public QObject {
public:
    TInputBlock(QWidget* window, rt::TProgress& progress) : window_(window), progress_(progress) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* widget = nullptr;
        if (watched->isWidgetType()) {
            widget = static_cast<QWidget*>(watched);
        } else if (event->type() == QEvent::Shortcut && watched->parent() &&
                   watched->parent()->isWidgetType()) {
            // A shortcut or an action of a widget.
            widget = static_cast<QWidget*>(watched->parent());
        }
        if (!widget || !window_ || widget->window() != window_) {
            return false;
        }
        switch (event->type()) {
        case QEvent::Close:
            if (widget == window_) {
                progress_.Cancel();
            }
            return false;
        case QEvent::MouseMove:
            // A drag would zoom or pan.
            return static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> window_;
    rt::TProgress& progress_;
};

// The dialog of one long work, and the processing of the program's events while it goes on.
class TWatch {
public:
    TWatch(QWidget* window, QString label, rt::TProgress& progress)
        : window_(window ? window->window() : nullptr), label_(std::move(label)),
          progress_(progress), block_(window_, progress) {
        clock_.start();
        Running().push_back(&progress_);
    }
    ~TWatch() {
        auto& running = Running();
        running.erase(std::remove(running.begin(), running.end(), &progress_), running.end());
        dialog_.reset();
    }
    TWatch(const TWatch&) = delete;
    TWatch& operator=(const TWatch&) = delete;

    // Whether it is time to process the events again.
    bool Due() const { return clock_.elapsed() - pumped_ >= kPumpMs; }

    // Shows the dialog once it is due, brings its bar up to date and processes the events; with
    // `wait`, waits for one to come first.
    void Pump(bool wait) {
        pumped_ = clock_.elapsed();
        if (!dialog_ && pumped_ >= kProgressDelayMs && !progress_.Cancelled()) {
            Show();
        }
        if (dialog_) {
            const std::uint64_t total = progress_.Total();
            const std::uint64_t done = std::min(progress_.Done(), total);
            dialog_->setMaximum(total == 0 ? 0 : kBarSteps);
            if (total != 0) {
                dialog_->setValue(static_cast<int>(static_cast<double>(done) /
                                                   static_cast<double>(total) * kBarSteps));
            }
        }
        QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents
                                             : QEventLoop::AllEvents);
    }

private:
    void Show() {
        focus_.emplace();
        // Modal to its window by the input block, not by Qt's modality, which would keep the
        // hover and the window's close from it too.
        dialog_ = std::make_unique<QProgressDialog>(window_);
        dialog_->setObjectName(QStringLiteral("LongWorkProgress"));
        dialog_->setWindowTitle(label_);
        dialog_->setLabelText(label_);
        dialog_->setCancelButtonText(QCoreApplication::translate("dialogs::LongWork", "Cancel"));
        dialog_->setAccessibleName(label_);
        dialog_->setWindowModality(Qt::NonModal);
        dialog_->setAutoReset(false);
        dialog_->setAutoClose(false);
        dialog_->setMinimumDuration(0);
        dialog_->setRange(0, kBarSteps);
        dialog_->setValue(0);
        rt::TProgress* progress = &progress_;
        QObject::connect(dialog_.get(), &QProgressDialog::canceled,
                         [progress] { progress->Cancel(); });
        dialog_->show();
        dialog_->raise();
        dialog_->activateWindow();
    }

    QPointer<QWidget> window_;
    QString label_;
    rt::TProgress& progress_;
    TInputBlock block_;
    QElapsedTimer clock_;
    qint64 pumped_ = 0;
    std::optional<TFocusReturn> focus_; // declared before the dialog: it acts once it has gone
    std::unique_ptr<QProgressDialog> dialog_;
};

// Progress of work on the window's thread: its steps process the events.
class TPumpedProgress final : public rt::TProgress {
public:
    TPumpedProgress(QWidget* window, const QString& label) : watch_(window, label, *this) {}

protected:
    void Pulse() override {
        if (watch_.Due()) {
            watch_.Pump(false);
        }
    }

private:
    TWatch watch_;
};

} // namespace

bool RunLongWork(QWidget* window, const QString& label, const TLongWork& work) {
    TPumpedProgress progress(window, label);
    try {
        work(progress);
    } catch (const rt::ECancelled&) {
        return false;
    }
    return true;
}

bool RunLongWorkInThread(QWidget* window, const QString& label, const TLongWork& work) {
    rt::TProgress progress;
    std::atomic<bool> finished{false};
    bool cancelled = false;
    std::exception_ptr error;
    QAbstractEventDispatcher* const dispatcher = QAbstractEventDispatcher::instance();
    std::optional<std::thread> worker;
    {
        TWatch watch(window, label, progress);
        try {
            worker.emplace([&] {
                try {
                    work(progress);
                } catch (const rt::ECancelled&) {
                    cancelled = true;
                } catch (...) {
                    error = std::current_exception();
                }
                finished.store(true, std::memory_order_release);
                if (dispatcher) {
                    dispatcher->wakeUp();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had (the end of memory): the work runs here.
        }
        if (worker) {
            // The timer wakes the wait in time to show the dialog and move its bar.
            QTimer tick;
            tick.start(kPumpMs);
            while (!finished.load(std::memory_order_acquire)) {
                watch.Pump(true);
            }
            worker->join();
            // What the work handed to the window arrives before the call returns.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        }
    }
    if (!worker) {
        return RunLongWork(window, label, work);
    }
    if (error) {
        std::rethrow_exception(error);
    }
    return !cancelled;
}

void CancelLongWork() {
    for (rt::TProgress* progress : Running()) {
        progress->Cancel();
    }
}

bool LongWorkRunning() {
    return !Running().empty();
}

} // namespace dialogs
