// SPDX-License-Identifier: MIT
// Painting at the end of the address space: the raster engine's large translucent fills, which
// it splits among the threads of Qt's global pool, still finish once no new thread can start.
// A binary of its own, as it lowers the process's limit of address space and fills it up.
#include "address_space.h"
#include "window/app/paint_threads.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// While it lives, the process may map only a few MiB more: its limit of address space stands
// just above what it has, and what lies between is mapped here.
class TFullAddressSpace {
public:
    TFullAddressSpace() {
        getrlimit(RLIMIT_AS, &old_);
        rlimit limit = old_;
        limit.rlim_cur = MappedBytes() + (std::size_t{64} << 20);
        EXPECT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
        constexpr std::size_t kChunk = std::size_t{1} << 20;
        for (;;) {
            void* p =
                mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) {
                break;
            }
            maps_.push_back(p);
        }
        // Room for a few small allocations, not for a thread's stack of 8 MiB.
        for (int i = 0; i < 4 && !maps_.empty(); ++i) {
            munmap(maps_.back(), kChunk);
            maps_.pop_back();
        }
    }
    ~TFullAddressSpace() {
        for (void* p : maps_) {
            munmap(p, std::size_t{1} << 20);
        }
        setrlimit(RLIMIT_AS, &old_);
    }
    TFullAddressSpace(const TFullAddressSpace&) = delete;
    TFullAddressSpace& operator=(const TFullAddressSpace&) = delete;

private:
    rlimit old_{};
    std::vector<void*> maps_;
};

TEST(PaintThreads, ATranslucentFillFinishesWhenNoThreadCanStart) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps its shadow memory beyond any limit of address space";
#endif
    window::StartPaintThreads();
    // Made before the address space is full, as the program's picture is.
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // A painting that waits for ever ends the binary, and the test fails.
    alarm(60);
    {
        const TFullAddressSpace full;
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0, 0, 255, 100));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 0, 0, 128), 3));
        for (int i = 0; i < 50; ++i) {
            painter.drawLine(0, i * 16, 1199, 799 - i * 16);
        }
    }
    alarm(0);
    // Away from the lines, which all cross the middle of the picture.
    const QRgb middle = image.pixel(600, 20);
    EXPECT_LT(qRed(middle), 255);
    EXPECT_LT(qGreen(middle), 255);
    EXPECT_EQ(qBlue(middle), 255);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
