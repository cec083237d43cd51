// SPDX-License-Identifier: MIT
// The whole picture of a chart at Chart1's size, painted once per benchmark iteration.
#pragma once

#include "chart/render/chart_painter.h"
#include "chart/widget/chart_view.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace bench {

// The whole picture every time: the view itself paints it only when it has changed.
inline void PaintWholePicture(benchmark::State& state, chart::TChart& chart) {
    chart::TChartView view;
    view.resize(825, 353);
    view.setChart(&chart);
    QImage image(view.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        chart::PaintChart(painter, chart, view.chartLayout());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace bench
