// The word images of a font.
#include "viewer/wordimages.h"

#include <algorithm>

namespace kodex::viewer {

namespace {

// FNV-1a over the characters and the colour, with the high bits folded in: words are short,
// and a general string hash costs more than the blending the images save.
quint64 keyOf(const QChar* text, qsizetype count, QRgb colour) {
    quint64 key = 0xcbf29ce484222325ull ^ colour;
    for (qsizetype i = 0; i < count; ++i) {
        key ^= text[i].unicode();
        key *= 0x100000001b3ull;
    }
    key ^= key >> 29;
    return key == 0 ? 1 : key;
}

// Words are short: a loop beats a call to memcmp.
bool sameText(const QString& kept, const QChar* text, qsizetype count) {
    if (kept.size() != count) return false;
    const QChar* k = kept.constData();
    for (qsizetype i = 0; i < count; ++i)
        if (k[i] != text[i]) return false;
    return true;
}

// Meetings between two looks at how the images pay.
constexpr quint32 kWindow = 1 << 14;

}  // namespace

twordimages::tslot& twordimages::slotOf(quint64 key) {
    if (slots_.empty()) slots_.resize(kSlots);
    return slots_[size_t(key) & (kSlots - 1)];
}

void twordimages::release(tslot& slot) {
    if (slot.entry >= 0) {
        tentry& entry = entries_[size_t(slot.entry)];
        bytes_ -= entry.word.image.sizeInBytes();
        entry = tentry{};
        free_.push_back(slot.entry);
    }
    slot = tslot{};
}

const twordimage* twordimages::meet(const QChar* text, qsizetype count, QRgb colour,
                                    bool& wanted) {
    wanted = false;
    if (count < kMinChars || count > kMaxChars) return nullptr;
    if (++meetings_ >= kWindow) adapt();
    const quint64 key = keyOf(text, count, colour);
    tslot& slot = slotOf(key);
    if (slot.key == key) {
        if (slot.entry < 0) {
            if (slot.seen < 0xFFFF) ++slot.seen;
            wanted = slot.seen >= threshold_;
            return nullptr;
        }
        const tentry& entry = entries_[size_t(slot.entry)];
        if (entry.colour == colour && sameText(entry.text, text, count)) {
            if (slot.uses < 0xFFFF) ++slot.uses;
            ++drawn_;
            return &entry.word;
        }
        // Another word of the same hash: it takes the slot.
        release(slot);
    } else if (slot.key != 0 && slot.uses > 0) {
        // The slot's image is drawn more often than others want the slot: it stays.
        --slot.uses;
        return nullptr;
    } else {
        release(slot);
    }
    slot.key = key;
    slot.seen = 1;
    wanted = threshold_ <= 1;
    return nullptr;
}

const twordimage* twordimages::keep(const QChar* text, qsizetype count, QRgb colour,
                                    twordimage image) {
    const quint64 key = keyOf(text, count, colour);
    tslot& slot = slotOf(key);
    if (slot.key != key || slot.entry >= 0) return nullptr;
    qint32 index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = qint32(entries_.size());
        entries_.emplace_back();
    }
    tentry& entry = entries_[size_t(index)];
    entry.text = QString(text, count);
    entry.colour = colour;
    entry.word = std::move(image);
    bytes_ += entry.word.image.sizeInBytes();
    slot.entry = index;
    slot.uses = 1;
    ++made_;
    if (bytes_ > kBudget) {
        shrink();
        // The word's own image may have gone with the others.
        if (slot.entry != index) return nullptr;
    }
    return &entries_[size_t(index)].word;
}

void twordimages::shrink() {
    // Halve every count and drop the images no longer drawn, until within half the budget.
    while (bytes_ > kBudget / 2) {
        for (tslot& slot : slots_) {
            if (slot.entry < 0) continue;
            slot.uses /= 2;
            if (slot.uses == 0) release(slot);
        }
    }
}

void twordimages::adapt() {
    // Images drawn fewer than eight times for each one made: they cost more than they save
    // (making one costs about as much as drawing a short word's glyphs a few times), so a word
    // must be met more often first; drawn far more often: back towards the second meeting.
    if (made_ >= 64 && drawn_ < 8 * made_)
        threshold_ = std::min<quint32>(threshold_ * 2, 32);
    else if (drawn_ > 32 * std::max<quint32>(made_, 1))
        threshold_ = std::max<quint32>(threshold_ / 2, 2);
    meetings_ = made_ = drawn_ = 0;
}

}  // namespace kodex::viewer
