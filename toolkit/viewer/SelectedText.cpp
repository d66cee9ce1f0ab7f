#include "toolkit/viewer/SelectedText.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <QVariant>

namespace toolkit {
namespace {

// Up to this many bytes a copy is made at once; a larger one is made only when a program asks for it.
constexpr qsizetype copiedAtOnce = 1 << 20;

// The clipboard's copy of a large selection: its text is built only when a program asks for it, from
// bytes shared with the view, so that copying never holds up the window.
class SelectedText : public QMimeData {
public:
    SelectedText(QByteArray bytes, qsizetype start, qsizetype end)
        : bytes_(std::move(bytes))
        , start_(start)
        , end_(end) {}

    QStringList formats() const override {
        return {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")};
    }
    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
    // Another program asks for bytes, and gets the text's own, handed over without a copy: converting a
    // selection of hundreds of megabytes would hold up the window for a second and take three times its
    // size. QByteArray has no public way to share a part of another's bytes; its data pointer does, and
    // keeps the whole alive for as long as the clipboard sends the part. A text asked for within the
    // program is built anew for each paste rather than kept, with its line ends read as "\n".
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (!hasFormat(mimeType))
            return QVariant();
        if (type.id() != QMetaType::QByteArray)
            return LineIndex::plainText(bytes_, start_, end_);
        QByteArray whole = bytes_;
        QByteArray::DataPointer part = whole.data_ptr();
        part.ptr += start_;
        part.size = end_ - start_;
        return QByteArray(std::move(part));
    }

private:
    QByteArray bytes_;
    qsizetype start_;
    qsizetype end_;
};

} // namespace

QMimeData* putSelectionOnClipboard(const LineIndex& index, TextPosition from, TextPosition to,
                                   QClipboard::Mode mode) {
    const qsizetype start = index.byteOffset(from);
    const qsizetype end = index.byteOffset(to);
    if (end - start <= copiedAtOnce) {
        QGuiApplication::clipboard()->setText(index.text(from, to), mode);
        return nullptr;
    }
    // Most of the text is shared with the view; a smaller part is copied, so that closing the view gives
    // most of its memory back.
    const QByteArray& bytes = index.bytes();
    const bool shared = end - start > bytes.size() / 2;
    auto* text = shared ? new SelectedText(bytes, start, end)
                        : new SelectedText(bytes.sliced(start, end - start), 0, end - start);
    QGuiApplication::clipboard()->setMimeData(text, mode);
    return shared ? text : nullptr;
}

} // namespace toolkit
