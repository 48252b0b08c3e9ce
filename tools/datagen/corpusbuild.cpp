// Writing an expanded corpus through the DataBuilder, and the build command around it.
//
// Two things need care beyond handing rows to the builder:
// - Pictures. The reader's self-check wants every picture row used by one provision text only,
//   so a wording that gets a new provision text gets new picture rows too, while an unchanged
//   wording keeps its bytes (and with them its text row and its pictures). The decision mirrors
//   the builder's own: a wording is compared with the latest wording of its path.
// - Links. A link row names a level, which belongs to one version, so one written link becomes
//   several rows: an internal link or note mark one per version in which its text stands (the
//   reader looks in the version it shows), a link to another act one per version of the target
//   that has the unit (the reader picks the version in force on its date), an exact link
//   exactly one.
#include "datagen/corpusbuild.h"

#include <QCryptographicHash>
#include <QSet>
#include <QtEndian>
#include <map>

#include "datagen/pendingdatabase.h"

namespace kodex::datagen {

namespace {

constexpr int kInternalLink = 0;
constexpr int kOrdinaryLink = 1;
constexpr int kCaseLawLink = 4;

// Where a version landed.
struct BuiltVersion {
    const ExpandedVersion* source = nullptr;
    int event = 0;  // NOVELY.ID
    int effective = 0;
    Version rows;
    QSet<int> texts;

    // The level of the unit with path (empty: the first unit), or 0.
    int level(const QString& path) const {
        const int index = source->find(path);
        return index < 0 ? 0 : rows.level(index);
    }
};

// What the latest wording of a path was written as.
struct Latest {
    QByteArray key;  // everything the corpus said about it
    Provision written;
};

// The links of a provision text and the act and day of the wording that produced it.
struct TextLinks {
    size_t act = 0;
    int effective = 0;
    const std::vector<MarkupLink>* links = nullptr;
};

class CorpusWriter {
  public:
    CorpusWriter(const ExpandedCorpus& corpus, DataBuilder& builder)
        : corpus_(corpus), builder_(builder), built_(corpus.acts.size()) {}

    BuildSummary write() {
        const CorpusCollection& collection = corpus_.corpus->collection;
        for (const Periodical& p : collection.periodicals) builder_.addPeriodical(p);
        for (const ExpandedAct& act : corpus_.acts) addAct(act);
        for (const ExpandedAct& act : corpus_.acts)
            for (size_t i = 0; i < act.events.size(); ++i) {
                const EventSource& e = act.source->events[i];
                const ExpandedEvent& x = act.events[i];
                builder_.addEvent({x.id, act.id, x.cause, e.kind, e.effective, e.phase, x.order});
                ++summary_.events;
            }
        for (size_t a = 0; a < corpus_.acts.size(); ++a)
            for (const ExpandedVersion& v : corpus_.acts[a].versions) addVersion(a, v);
        addLinks();
        addLinkSummaries();
        for (const ExpandedAct& act : corpus_.acts)
            for (int implemented : act.implements) builder_.addImplementing(implemented, act.id);
        for (const Release& r : collection.releases) builder_.addRelease(r);
        for (const SpecialDate& d : collection.specialDates)
            builder_.addSpecialDate(d.date, d.text);
        int areaId = 0;
        for (const ExpandedArea& area : corpus_.areas)
            builder_.addArea(++areaId, area.name, area.acts);
        for (const CorpusTip& tip : collection.tips) builder_.addTip(tip.tip);
        summary_.acts = static_cast<int>(corpus_.acts.size());
        summary_.levels = builder_.levelsWritten();
        summary_.texts = builder_.textsWritten();
        return summary_;
    }

  private:
    void addAct(const ExpandedAct& act) {
        const ActSource& s = *act.source;
        builder_.addAct({act.id, s.citation.number, s.citation.year, s.citation.periodical, s.issue,
                         s.published, s.firstPage, s.lastPage, s.shortTitle, s.fullTitle,
                         s.amending});
    }

    static QByteArray wordingKey(const Wording& w) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        const auto add = [&hash](const QByteArray& bytes) {
            const quint32 size = qToLittleEndian(static_cast<quint32>(bytes.size()));
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
            hash.addData(bytes);
        };
        add(QByteArray::number(w.hierarchy));
        add(QString(w.kind).toUtf8());
        add(w.name.toUtf8());
        add(w.compiled.text);
        add(w.compiled.format);
        for (const MarkupSlot& s : w.compiled.pictures) add(s.file.toUtf8());
        for (const MarkupSlot& s : w.compiled.files) add(s.file.toUtf8());
        for (const MarkupLink& l : w.compiled.links)
            add(QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                    .arg(l.act ? QStringLiteral("%1/%2/%3")
                                     .arg(l.act->number)
                                     .arg(l.act->year)
                                     .arg(l.act->periodical)
                               : QString())
                    .arg(l.path)
                    .arg(l.exact)
                    .arg(l.exactDate)
                    .arg(l.suspect)
                    .arg(l.direction)
                    .arg(l.caseLaw)
                    .arg(l.note)
                    .toUtf8());
        return hash.result();
    }

    static void patch(QByteArray& format, qsizetype offset, int id) {
        qToLittleEndian<qint32>(id, format.data() + offset);
    }

    Provision provision(size_t act, const Wording& w) {
        const QByteArray key = wordingKey(w);
        auto& latest = latest_[act];
        const auto known = latest.find(w.path);
        if (known != latest.end() && known->second.key == key) return known->second.written;

        Provision p{w.path, w.hierarchy, w.kind, w.name, w.compiled.text, w.compiled.format};
        for (const MarkupSlot& s : w.compiled.pictures) {
            const CorpusPicture& picture = corpus_.pictures.at(s.file);
            builder_.addPicture(++pictureId_, picture.format, picture.data);
            patch(p.format, s.offset, pictureId_);
            ++summary_.pictures;
        }
        for (const MarkupSlot& s : w.compiled.files) {
            auto [it, fresh] = fileIds_.emplace(s.file, static_cast<int>(fileIds_.size()) + 1);
            if (fresh) {
                builder_.addAttachedFile(it->second, s.file, corpus_.files.at(s.file));
                ++summary_.files;
            }
            patch(p.format, s.offset, it->second);
        }
        if (known != latest.end()) {
            const Provision& old = known->second.written;
            if (old.text == p.text && old.format == p.format && old.name == p.name &&
                old.hierarchy == p.hierarchy && old.kind == p.kind)
                throw CorpusError(w.place, QStringLiteral("Nové znění ustanovení „%1“ se od "
                                                          "předchozího liší jen cílem odkazu; "
                                                          "změňte i text odkazu")
                                               .arg(w.path));
        }
        latest[w.path] = Latest{key, p};
        return p;
    }

    void addVersion(size_t act, const ExpandedVersion& v) {
        const ExpandedAct& a = corpus_.acts[act];
        std::vector<Provision> provisions;
        provisions.reserve(v.units.size());
        for (const WordingRef& w : v.units) provisions.push_back(provision(act, *w));
        BuiltVersion built;
        built.source = &v;
        built.event = a.events[static_cast<size_t>(v.event)].id;
        built.effective = a.effective(v);
        built.rows = builder_.addVersion(built.event, provisions);
        for (size_t i = 0; i < v.units.size(); ++i) {
            const int text = built.rows.texts[i];
            built.texts.insert(text);
            const Wording& w = *v.units[i];
            if (!w.compiled.links.empty() && !textLinks_.contains(text))
                textLinks_[text] = {act, a.source->events[static_cast<size_t>(w.event)].effective,
                                    &w.compiled.links};
        }
        built_[act].push_back(std::move(built));
        ++summary_.versions;
    }

    const BuiltVersion* builtOn(size_t act, int day) const {
        const BuiltVersion* found = nullptr;
        for (const BuiltVersion& v : built_[act])
            if (v.effective <= day) found = &v;
        return found;
    }

    size_t targetIndex(size_t from, const MarkupLink& link) const {
        return link.act ? static_cast<size_t>(corpus_.actIndex.at(*link.act)) : from;
    }

    void addLinks() {
        for (const auto& [text, info] : textLinks_) {
            for (const MarkupLink& link : *info.links) {
                const size_t target = targetIndex(info.act, link);
                const int kind = link.internal() ? kInternalLink
                                 : link.caseLaw  ? kCaseLawLink
                                                 : kOrdinaryLink;
                const auto add = [&](int level) {
                    builder_.addLink({text, link.number, level, link.direction, kind});
                    ++summary_.links;
                };
                if (link.exact) {
                    add(builtOn(target, link.exactDate ? link.exactDate : info.effective)
                            ->level(link.path));
                    continue;
                }
                for (const BuiltVersion& v : built_[target]) {
                    if (link.internal() && !v.texts.contains(text)) continue;
                    if (const int level = v.level(link.path)) add(level);
                }
            }
        }
    }

    // One summary row per link to another act and version that links: the target's version
    // is the exact one, else the one with the unit in force when the linking version took
    // effect, else the first one with the unit.
    void addLinkSummaries() {
        for (size_t a = 0; a < built_.size(); ++a) {
            for (const BuiltVersion& v : built_[a]) {
                for (const int text : v.rows.texts) {
                    const auto info = textLinks_.find(text);
                    if (info == textLinks_.end()) continue;
                    for (const MarkupLink& link : *info->second.links) {
                        if (link.internal()) continue;
                        const size_t target = targetIndex(a, link);
                        const BuiltVersion* to = nullptr;
                        if (link.exact) {
                            to = builtOn(target,
                                         link.exactDate ? link.exactDate : info->second.effective);
                        } else {
                            for (const BuiltVersion& t : built_[target]) {
                                if (t.source->find(link.path) < 0) continue;
                                if (!to || t.effective <= v.effective) to = &t;
                                if (t.effective > v.effective) break;
                            }
                        }
                        builder_.addLinkSummary(
                            {v.event, corpus_.acts[a].id, to->event, corpus_.acts[target].id});
                        ++summary_.linkSummaries;
                    }
                }
            }
        }
    }

    const ExpandedCorpus& corpus_;
    DataBuilder& builder_;
    std::vector<std::vector<BuiltVersion>> built_;
    std::map<size_t, std::map<QString, Latest>> latest_;
    std::map<int, TextLinks> textLinks_;
    std::map<QString, int> fileIds_;
    int pictureId_ = 0;
    BuildSummary summary_;
};

}  // namespace

BuildSummary writeCorpus(const ExpandedCorpus& corpus, DataBuilder& builder) {
    return CorpusWriter(corpus, builder).write();
}

BuildSummary buildCorpus(const QString& corpusFolder, const QString& outFolder,
                         const BuildOptions& options) {
    const Corpus corpus = readCorpus(corpusFolder);
    const ExpandedCorpus expanded = expandCorpus(corpus);

    BuildSummary summary;
    try {
        PendingDatabase pending(outFolder);
        {
            DataBuilder builder(pending.temporaryPath());
            summary = writeCorpus(expanded, builder);
            if (options.wordIndex) options.wordIndex(builder);
            builder.finish();
        }
        pending.commit();
    } catch (const PendingDatabaseError& e) {
        throw CorpusError({outFolder, 0}, e.message());
    }
    return summary;
}

}  // namespace kodex::datagen
