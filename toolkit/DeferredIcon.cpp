/*
 * Builds a QIcon around an engine that holds a function instead of an image. Requests to draw,
 * measure or render go through icon(), which runs the function on the first call and forwards to
 * its result from then on. Cloned engines point to the same state, so one run serves them all.
 */
#include "toolkit/DeferredIcon.h"

#include <QIconEngine>
#include <QPainter>

#include <memory>

namespace toolkit {
namespace {

class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make)
        : made_(std::make_shared<Made>(Made{std::move(make), {}})) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    // Asking whether there is an icon at all must not make it.
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    struct Made {
        std::function<QIcon()> make;
        QIcon icon;
    };

    const QIcon& icon() {
        if (made_->make) {
            // The function is dropped only after it has returned, so one that throws is tried
            // again at the next request. Dropping it also frees what it captured.
            made_->icon = made_->make();
            made_->make = nullptr;
        }
        return made_->icon;
    }

    // Shared by copies, so an icon copied before it is drawn is still made only once.
    std::shared_ptr<Made> made_;
};

} // namespace

QIcon deferredIcon(std::function<QIcon()> make) { return QIcon(new DeferredIconEngine(std::move(make))); }

} // namespace toolkit
