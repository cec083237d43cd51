// SPDX-License-Identifier: MIT
// The chart's context menu, and the choice of the file that its entries save into.
#include "chart/render/series_text.h"
#include "chart/widget/chart_view.h"
#include "dialogs/file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

// "Save picture as PNG" at a scale: the picture's size in pixels beside it.
QString PngEntry(int scale, QSize size) {
    return TChartView::tr("%1\u00d7 (%2 \u00d7 %3 pixels)\u2026")
        .arg(scale)
        .arg(size.width() * scale)
        .arg(size.height() * scale);
}

} // namespace

void TChartView::openContextMenu(QPoint at) {
    hover_.reset();
    update();
    QMenu menu;
    menu.setObjectName(QStringLiteral("ChartMenu"));
    const auto add = [](QMenu& to, const QString& text, int entry) {
        QAction* action = to.addAction(text);
        action->setData(entry);
        return action;
    };
    const auto check = [&add](QMenu& to, const QString& text, int entry, bool checked) {
        QAction* action = add(to, text, entry);
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    };
    add(menu, tr("&Copy picture"), CopyPicture);
    QMenu* png = menu.addMenu(tr("Save picture as &PNG"));
    png->setObjectName(QStringLiteral("PngMenu"));
    add(*png, PngEntry(1, size()), SavePng);
    add(*png, PngEntry(2, size()), SavePng2x);
    add(*png, PngEntry(4, size()), SavePng4x);
    add(menu, tr("Save picture as &SVG\u2026"), SaveSvg);
    add(menu, tr("Save picture as PD&F\u2026"), SavePdf);
    add(menu, tr("Save &data as CSV\u2026"), SaveData);
    menu.addSeparator();
    check(menu, tr("Show &errors"), ShowErrors, errorView_);
    check(menu, tr("&Logarithmic Y axis"), LogarithmicY, logarithmicY());
    check(menu, tr("&Grid"), Grid, grid());
    QMenu* series = menu.addMenu(tr("Sho&w series"));
    series->setObjectName(QStringLiteral("SeriesMenu"));
    const chart::TChart& shown = shownChart();
    for (std::size_t i = 0; i < shown.SeriesCount(); ++i) {
        const QString text =
            i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(chart::SeriesText(shown.Series(i)))
                  : chart::SeriesText(shown.Series(i));
        check(*series, text, ShowSeries + static_cast<int>(i), !isSeriesHidden(i));
    }
    menu.addSeparator();
    add(menu, tr("&Reset zoom"), ResetZoom)->setEnabled(isZoomed());

    const QPointer<TChartView> self(this);
    const QAction* chosen = menu.exec(mapToGlobal(at));
    if (self && chosen) {
        Choose(chosen->data().toInt());
    }
}

void TChartView::Choose(int entry) {
    const auto savePng = [this](int scale) {
        SaveAs(tr("Save picture as PNG"), tr("PNG image (*.png)"), QStringLiteral("png"),
               [this, scale](const QString& path) { WritePicture(path, Format::Png, scale); });
    };
    switch (entry) {
    case CopyPicture:
        copyPicture();
        break;
    case SavePng:
        savePng(1);
        break;
    case SavePng2x:
        savePng(2);
        break;
    case SavePng4x:
        savePng(4);
        break;
    case SaveSvg:
        SaveAs(tr("Save picture as SVG"), tr("SVG drawing (*.svg)"), QStringLiteral("svg"),
               [this](const QString& path) { WritePicture(path, Format::Svg, 1); });
        break;
    case SavePdf:
        SaveAs(tr("Save picture as PDF"), tr("PDF document (*.pdf)"), QStringLiteral("pdf"),
               [this](const QString& path) { WritePicture(path, Format::Pdf, 1); });
        break;
    case SaveData:
        SaveAs(tr("Save data as CSV"), tr("CSV table (*.csv)"), QStringLiteral("csv"),
               [this](const QString& path) { saveData(path); });
        break;
    case ShowErrors:
        setErrorView(!errorView_);
        break;
    case LogarithmicY:
        setLogarithmicY(!logarithmicY());
        break;
    case Grid:
        setGrid(!grid());
        break;
    case ResetZoom:
        resetZoom();
        break;
    default:
        if (entry >= ShowSeries) {
            ToggleSeries(static_cast<std::size_t>(entry - ShowSeries));
        }
        break;
    }
}

void TChartView::SaveAs(const QString& title, const QString& filter, const QString& suffix,
                        const std::function<void(const QString&)>& save) const {
    const QString proposed = QDir::home().filePath(QStringLiteral("chart.") + suffix);
    QString path =
        chooser_ ? chooser_(title, filter, proposed)
                 : chart::AskSaveFileName(const_cast<TChartView*>(this), title, filter, proposed);
    if (path.isEmpty()) {
        return;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QLatin1Char('.') + suffix;
    }
    save(path);
}
