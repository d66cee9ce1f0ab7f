// The view's side of a read: what it shows while a file is read on the reading thread, the line below
// the text that tells how far the read has come, and what a screen reader hears of it.
#include "toolkit/viewer/LineView.h"

#include "toolkit/base/Drawing.h"
#include "toolkit/io/UserFile.h"
#include "toolkit/viewer/Reading.h"

#include <QAccessible>
#include <QProgressBar>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace toolkit {
namespace {

// A read that takes longer than this shows its progress; a shorter one would only flash it.
constexpr int progressDelay = 100;
// How long the view waits for a file's first screen before it is drawn without it, as long as a read
// goes before it shows its progress: a local file's first screen comes within a millisecond, a slow
// file system's may not come at all.
constexpr int firstScreenWait = progressDelay;

// The bar's fill stands out from its groove at least 3:1, as WCAG asks of what shows a state. Fusion fills
// it with a gradient from the highlight made 20 % lighter; Fusion's own blue on its light groove gives
// 2.6:1 at the light end. The highlight is darkened on a light groove, lightened on a dark one, until both
// ends of the gradient keep that contrast.
void keepProgressVisible(QProgressBar& bar) {
    QPalette palette = bar.palette();
    const QColor groove = palette.color(QPalette::Base);
    QColor fill = palette.color(QPalette::Highlight);
    const bool darken = groove.lightnessF() > 0.5;
    for (int step = 0; step < 20 && std::min(contrast(fill, groove), contrast(fill.lighter(120), groove)) < 3;
         ++step)
        fill = darken ? fill.darker(110) : fill.lighter(110);
    palette.setColor(QPalette::Highlight, fill);
    bar.setPalette(palette);
}

} // namespace

void LineView::read(UserFile file, std::function<void()> failed) {
    // The view is drawn once, with the file's first screen, unless that takes long: an empty view drawn
    // first would only flash.
    firstScreenTimer_.stop();
    setUpdatesEnabled(false);
    forgetText();
    firstScreenTimer_.start(firstScreenWait, this);
    reading_ = std::make_unique<Reading>(
        std::move(file), QAccessible::isActive(),
        [this](LineIndex::Found found) {
            arrived(std::move(found));
        },
        [this, failed = std::move(failed)] {
            // Called from the reading itself, which goes once the call has returned.
            reading_.release()->deleteLater();
            announceBusy();
            forgetText();
            showFirstScreen();
            updateScrollBars();
            viewport()->update();
            failed();
        },
        nullptr);
    index_ = LineIndex::arriving(reading_->takeBytes());
    updateScrollBars();
    progressTimer_.start(progressDelay, this);
    announceBusy();
}

void LineView::showFirstScreen() {
    if (!firstScreenTimer_.isActive())
        return;
    firstScreenTimer_.stop();
    setUpdatesEnabled(true);
}

void LineView::announceBusy() {
    if (!QAccessible::isActive())
        return;
    QAccessible::State busy;
    busy.busy = true;
    QAccessibleStateChangeEvent changed(this, busy);
    QAccessible::updateAccessibility(&changed);
}

void LineView::setProgressName(const QString& name) {
    progressName_ = name;
    if (progress_)
        progress_->setAccessibleName(name);
}

void LineView::showProgress() {
    if (!progress_) {
        progress_ = new QProgressBar(this);
        progress_->setRange(0, 1000);
        progress_->setFormat(QStringLiteral("%p %"));
        progress_->setFocusPolicy(Qt::NoFocus);
        progress_->setAccessibleName(progressName_);
        keepProgressVisible(*progress_);
    }
    progress_->setValue(int(index_.size() * 1000 / std::max<qint64>(1, reading_->size())));
    setViewportMargins(0, 0, 0, progress_->sizeHint().height());
    placeProgress();
    progress_->show();
}

void LineView::hideProgress() {
    progressTimer_.stop();
    if (!progress_ || progress_->isHidden())
        return;
    progress_->hide();
    setViewportMargins(0, 0, 0, 0);
}

void LineView::arrived(LineIndex::Found found) {
    const qsizetype lastBefore = lineCount() - 1;
    const bool complete = found.complete;
    index_.add(std::move(found));
    layout_.forget(lastBefore);
    updateScrollBars();
    // What arrives changes the last line and those after it; below the screen, it changes only the bars.
    if (lastBefore <= top_ + rowsOnScreen())
        viewport()->update();
    if (progress_ && !progress_->isHidden())
        progress_->setValue(int(index_.size() * 1000 / std::max<qint64>(1, reading_->size())));
    showFirstScreen();
    if (complete) {
        // Called from the reading itself, which goes once the call has returned.
        reading_.release()->deleteLater();
        hideProgress();
        announceBusy();
    }
}

void LineView::placeProgress() {
    if (!progress_)
        return;
    const QRect text = viewport()->geometry();
    progress_->setGeometry(text.left(), text.bottom() + 1, text.width(), progress_->sizeHint().height());
}

} // namespace toolkit
