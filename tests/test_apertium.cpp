/*
 * Exercises the on-device translation kit built on Apertium. It downloads a language model into a
 * temporary store from a repository: the installed system data, a copied folder, or a local HTTP
 * server. It then translates through one mode or a chain of modes, and checks that refused,
 * spoilt, stalled or cancelled downloads leave the store empty. Helper structs build kits,
 * repositories and hand-made models, and callbacks fill promises that MainQueue::await waits on.
 * Further tests cover chain search, index path checks, block splitting, the engine's text format,
 * the process pipeline, engine shut-down, and the store's sweep of leftover folders.
 */
#include "ApertiumBlocks.h"
#include "ApertiumEngine.h"
#include "ApertiumFormat.h"
#include "ApertiumPipeline.h"
#include "LocalHttpServer.h"
#include "MainQueue.h"
#include "ModelIndex.h"
#include "ModelStore.h"
#include "OnDeviceTranslationKit.h"
#include "TestEnvironment.h"
#include "TranslationChain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The system's Apertium data folder. It serves both as a repository address (through
// QUrl::fromLocalFile) and as the path that mode files name for their stages, as MadeModel's
// lt-proc commands show.
const QString installedData = QStringLiteral("/usr/share/apertium");

// Outcome of one translate call; ShutDownRacesChainedTranslations expects exactly one of the two
// to be set.
struct Answer {
    std::optional<QString> text;
    std::optional<QString> error;
};

// A kit on a store and a repository of the test's own, with an engine of its own.
struct Kit {
    // Members are built in declaration order, so the temporary store exists before kit's Options
    // read store.path(), and the engine exists before kit receives it; timeout is passed to the
    // engine alone.
    explicit Kit(const QString &repository, ModelRepository::Limits limits = {},
                 std::chrono::milliseconds timeout = std::chrono::seconds(20))
        : engine(timeout), kit(OnDeviceTranslationKit::Options{store.path(), repository, limits}, engine) {}

    // Downloads the model for the pair, asking downloadModelIfNeeded with {true, true}, and waits
    // up to 60 seconds for the completion callback; nullopt means success, otherwise the kit's
    // error text.
    std::optional<QString> download(const QString &source, const QString &target) {
        std::promise<std::optional<QString>> done;
        kit.translator(TranslateLanguage(source), TranslateLanguage(target))
            ->downloadModelIfNeeded({true, true},
                                    [&](std::optional<QString> error) { done.set_value(error); });
        return MainQueue::await(done.get_future(), std::chrono::seconds(60));
    }

    // Same waiting pattern as download, but the answer carries either the translated text or the
    // error from the translator's callback.
    Answer translate(const QString &source, const QString &target, const QString &text) {
        std::promise<Answer> done;
        kit.translator(TranslateLanguage(source), TranslateLanguage(target))
            ->translate(text, [&](std::optional<QString> translated, std::optional<QString> error) {
                done.set_value({translated, error});
            });
        return MainQueue::await(done.get_future(), std::chrono::seconds(60));
    }

    // The store holds exactly these model folders and nothing left over from a download.
    QStringList storeEntries() const {
        // Hidden entries are included, so a dot-named temporary folder left by an aborted
        // installation shows up and fails the tests' emptiness checks; sorting by name makes list
        // comparisons stable.
        return QDir(store.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir store;
    ApertiumEngine engine;
    OnDeviceTranslationKit kit;
};

// A repository in a temporary folder holding the Spanish model, with its own index.json.
struct Repository {
    // Fetches the index of the installed data, keeps only its "es" entry, and copies each listed
    // file into the temporary folder under the same relative path, creating parent folders first.
    Repository() {
        auto generated = ModelRepository(QUrl::fromLocalFile(installedData).toString()).fetchIndex();
        // std::get throws bad_variant_access if fetchIndex answered with anything but a
        // ModelIndex, which ends the test with an exception.
        const ModelIndex &full = std::get<ModelIndex>(generated);
        index.models.insert(QStringLiteral("es"), *full.model(QStringLiteral("es")));
        for (const ModelFile &file : index.models[QStringLiteral("es")].files) {
            QDir().mkpath(QFileInfo(folder.filePath(file.path)).path());
            QFile::copy(installedData + u'/' + file.path, folder.filePath(file.path));
        }
        writeIndex();
    }
    // Rewrites index.json from `index`; tests change `index` or the copied files, then call this
    // again so the served index matches the spoilt state.
    void writeIndex() {
        QFile file(folder.filePath(QStringLiteral("index.json")));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(index.toJson());
    }
    QString url() const { return QUrl::fromLocalFile(folder.path()).toString(); }
    // Returns a reference into the "es" entry, so edits to its path, size or sha256 reach the next
    // writeIndex; the first file whose path ends with suffix is chosen, and a missing one throws.
    ModelFile &file(const QString &suffix) {
        for (ModelFile &file : index.models[QStringLiteral("es")].files) {
            if (file.path.endsWith(suffix))
                return file;
        }
        throw std::runtime_error("no such file");
    }

    QTemporaryDir folder;
    ModelIndex index;
};

// A model of the test's own making for "es": one mode whose stages read the given data files, the
// files' contents, and the index that lists them, to serve from a folder or a local server.
struct MadeModel {
    // For data {("a.bin", ...)}, the mode file holds "lt-proc
    // '/usr/share/apertium/apertium-eng-spa/a.bin'" plus a newline, with several stages joined by
    // " | ". The mode is prepended, so files starts with it, and the index entry "eng-spa" lists
    // every file with its size and SHA-256 hex digest.
    explicit MadeModel(const QList<std::pair<QString, QByteArray>> &data) {
        QStringList stages;
        for (const auto &[name, content] : data) {
            const QString path = QStringLiteral("apertium-eng-spa/") + name;
            stages.append(QStringLiteral("lt-proc '/usr/share/apertium/%1'").arg(path));
            files.append({path, content});
        }
        files.prepend(
            {QStringLiteral("modes/eng-spa.mode"), stages.join(QStringLiteral(" | ")).toUtf8() + '\n'});
        ModelEntry entry{{QStringLiteral("eng-spa")}, {}};
        for (const auto &[path, content] : std::as_const(files))
            entry.files.append({path, content.size(),
                                QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()});
        index.models.insert(QStringLiteral("es"), entry);
    }

    // Writes the files and the index into `folder`; answers its address.
    QString writeTo(const QString &folder) const {
        // Creates parent folders and writes each file; a short write or failed open fails the test
        // without stopping it, and the file's path is printed.
        for (const auto &[path, content] : files) {
            QDir().mkpath(QFileInfo(folder + u'/' + path).path());
            QFile file(folder + u'/' + path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size())
                << path.toStdString();
        }
        QFile file(folder + QStringLiteral("/index.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(index.toJson()) > 0);
        return QUrl::fromLocalFile(folder).toString();
    }

    QList<std::pair<QString, QByteArray>> files;
    ModelIndex index;
};

// Downloads the "es" model from the repository with a size limit of 1 MiB, then with a disk that
// has no room: each fails and leaves nothing behind; `check` looks further after each.
void expectRefusedByTheLimits(const QString &repository, const std::function<void(const char *name)> &check) {
    // Case one: 1 << 20 bytes is 1 MiB, below the Spanish model's size. Case two: 1 << 40 lifts
    // the size limit, but asking to keep 1 << 60 bytes (an exbibyte) free cannot be met on any
    // disk.
    const struct {
        const char *name;
        qint64 maximumModelBytes;
        qint64 keepFreeBytes;
        const char *words;
    } refused[] = {
        {"a model over the size limit", qint64(1) << 20, 0, "is larger than 1 MB"},
        {"a disk without room", qint64(1) << 40, qint64(1) << 60, "not enough free space"},
    };
    // Each case uses a fresh Kit and therefore an empty store, so leftovers from one case cannot
    // hide or cause a failure in the next.
    for (const auto &c : refused) {
        ModelRepository::Limits limits;
        limits.maximumModelBytes = c.maximumModelBytes;
        limits.keepFreeBytes = c.keepFreeBytes;
        Kit kit(repository, limits);
        const std::optional<QString> error = kit.download(QStringLiteral("en"), QStringLiteral("es"));
        ASSERT_NE(error, std::nullopt) << c.name;
        EXPECT_TRUE(error->contains(QLatin1String(c.words))) << c.name << ": " << error->toStdString();
        EXPECT_TRUE(kit.storeEntries().isEmpty()) << c.name;
        check(c.name);
    }
}

// The text with its lines wrapped at `width` characters, as a page would hold it.
QString wrapped(const QString &text, qsizetype width) {
    // Greedy wrap: with width 10, "aa bb cc dd" gives "aa bb cc" (8 characters), since adding "
    // dd" would make 11. A word longer than width stays whole on its own line, and an empty
    // paragraph yields an empty line, so blank lines survive.
    QStringList lines;
    for (const QString &paragraph : text.split(u'\n')) {
        QString line;
        for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
                lines.append(line);
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        lines.append(line);
    }
    return lines.join(u'\n');
}

// How alike two texts' sequences of words are: twice their longest common subsequence over the
// number of words in both (1 when equal).
double wordMatch(const QString &a, const QString &b) {
    // Longest common subsequence over words, keeping only two rows. previous[j + 1] holds the
    // length for the words of x seen so far against the first j + 1 words of y, and index 0 stays
    // zero in both rows.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList x = a.split(blanks, Qt::SkipEmptyParts);
    const QStringList y = b.split(blanks, Qt::SkipEmptyParts);
    std::vector<qsizetype> previous(size_t(y.size()) + 1), current(previous.size());
    for (const QString &word : x) {
        for (qsizetype j = 0; j < y.size(); ++j)
            current[size_t(j) + 1] = word == y.at(j) ? previous[size_t(j)] + 1
                                                     : std::max(previous[size_t(j) + 1], current[size_t(j)]);
        std::swap(previous, current);
    }
    // After the last swap, previous holds the final row. Example: "a b c" against "a c" has a
    // subsequence of 2, so 2 * 2 / 5 = 0.8. Two empty texts return 1 instead of dividing by zero.
    return x.isEmpty() && y.isEmpty() ? 1.0 : 2.0 * double(previous.back()) / double(x.size() + y.size());
}

// The text splits into these blocks, and its pieces join into the text again.
void expectBlocks(const char *utf8, qsizetype longest, const QStringList &expected) {
    // Pieces with an empty block are left out of the comparison, but join must rebuild the text
    // from all pieces, so whatever lies between blocks has to be kept in them.
    const QString text = QString::fromUtf8(utf8);
    const QList<ApertiumBlocks::Piece> pieces = ApertiumBlocks::split(text, longest);
    QStringList blocks;
    for (const ApertiumBlocks::Piece &piece : pieces) {
        if (!piece.block.isEmpty())
            blocks.append(piece.block);
    }
    EXPECT_EQ(blocks, expected) << utf8 << " gave " << blocks.join(u'|').toStdString();
    EXPECT_EQ(ApertiumBlocks::join(pieces), text) << utf8;
}

} // namespace

// Progress fractions must never decrease and must end at exactly 1.0, and the store must hold only
// the "es" folder afterwards.
TEST(Apertium, TranslatesEnglishToSpanishFromTheInstalledData) {
    Kit kit(QUrl::fromLocalFile(installedData).toString());
    QList<double> progress;
    std::promise<std::optional<QString>> done;
    kit.kit.translator(TranslateLanguage(QStringLiteral("en")), TranslateLanguage(QStringLiteral("es")))
        ->downloadModelIfNeeded(
            {true, true}, [&](std::optional<QString> error) { done.set_value(error); },
            [&](double fraction) { progress.append(fraction); });
    ASSERT_EQ(MainQueue::await(done.get_future(), std::chrono::seconds(60)), std::nullopt);
    EXPECT_EQ(kit.storeEntries(), QStringList{QStringLiteral("es")});
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(std::is_sorted(progress.cbegin(), progress.cend()));
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);

    // The blank line, the two leading spaces and the final newline must come back unchanged around
    // the translated sentences.
    const Answer answer = kit.translate(QStringLiteral("en"), QStringLiteral("es"),
                                        QStringLiteral("The dog is black.\n\n  The house is big.\n"));
    ASSERT_EQ(answer.error, std::nullopt);
    EXPECT_EQ(answer.text, QStringLiteral("El perro es negro.\n\n  La casa es grande.\n"));

    // The engine's reserved characters pass through as text, and the pipeline keeps working.
    const QString specials = QStringLiteral("[a] b\\c ^d$ e@f *g* h/i <j> {k} #l ~m");
    const Answer special = kit.translate(QStringLiteral("en"), QStringLiteral("es"), specials);
    ASSERT_EQ(special.error, std::nullopt);
    // Each reserved character only has to appear somewhere in the output, since the words around
    // them may be translated or reordered.
    for (const QChar c : QStringLiteral("[]\\^$@*/<>{}#~"))
        EXPECT_TRUE(special.text->contains(c))
            << QString(c).toStdString() << " in " << special.text->toStdString();
    EXPECT_EQ(kit.translate(QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("The cat")).text,
              QStringLiteral("El gato"));
    // A NUL between sentences separates them as a blank would.
    EXPECT_EQ(
        kit.translate(QStringLiteral("en"), QStringLiteral("es"),
                      QStringLiteral("The dog is black.") + QChar(0) + QStringLiteral("The house is big."))
            .text.value_or(QString())
            .toStdString(),
        "El perro es negro. La casa es grande.");
    // Paragraph breaks however written come back as they were.
    for (const QString &paragraphBreak :
         {QStringLiteral("\r\n\r\n"), QStringLiteral("\r\r"), QStringLiteral("\u2029")})
        EXPECT_EQ(
            kit.translate(QStringLiteral("en"), QStringLiteral("es"),
                          QStringLiteral("The dog is black.") + paragraphBreak +
                              QStringLiteral("The house is big."))
                .text.value_or(QString())
                .toStdString(),
            (QStringLiteral("El perro es negro.") + paragraphBreak + QStringLiteral("La casa es grande."))
                .toStdString());

    // Equal languages need no mode; a direction with no chain fails at the download.
    EXPECT_EQ(kit.translate(QStringLiteral("es"), QStringLiteral("es"), QStringLiteral("hola")).text,
              QStringLiteral("hola"));
    EXPECT_NE(kit.download(QStringLiteral("da"), QStringLiteral("en")), std::nullopt);
    EXPECT_EQ(kit.storeEntries(), QStringList{QStringLiteral("es")})
        << "nothing fetched for an impossible pair";
}

// Translates the fixture once as written and once wrapped at 38 characters. The two must share at
// least 98% of their words in order, so line breaks inside a paragraph barely change the
// translation.
TEST(Apertium, TranslatesParagraphsWholeAcrossLineBreaks) {
    QFile file(QStringLiteral(LUMQUIST_ML_FIXTURES "/prose.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString prose = QString::fromUtf8(file.readAll()).trimmed(); // a paragraph a line
    Kit kit(QUrl::fromLocalFile(installedData).toString());
    ASSERT_EQ(kit.download(QStringLiteral("en"), QStringLiteral("es")), std::nullopt);

    const Answer lines = kit.translate(QStringLiteral("en"), QStringLiteral("es"), prose);
    const Answer page = kit.translate(QStringLiteral("en"), QStringLiteral("es"), wrapped(prose, 38));
    ASSERT_EQ(lines.error, std::nullopt);
    ASSERT_EQ(page.error, std::nullopt);
    EXPECT_GE(wordMatch(*lines.text, *page.text), 0.98) << page.text->toStdString();
    for (const QString *translation : {&*lines.text, &*page.text})
        EXPECT_EQ(translation->split(QStringLiteral("\n\n")).size(), 3) << translation->toStdString();
    EXPECT_GT(page.text->count(u'\n'), 50) << "the engine keeps the page's line breaks";
}

// The direction goes through Spanish, yet only a "fr" entry appears in the store after the
// download.
TEST(Apertium, ChainsThroughSpanish) {
    Kit kit(QUrl::fromLocalFile(installedData).toString());
    ASSERT_EQ(kit.download(QStringLiteral("en"), QStringLiteral("fr")), std::nullopt);
    EXPECT_EQ(kit.storeEntries(), QStringList{QStringLiteral("fr")});
    const Answer answer =
        kit.translate(QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("The dog is black."));
    ASSERT_EQ(answer.error, std::nullopt);
    EXPECT_TRUE(answer.text->contains(QStringLiteral("chien"))) << answer.text->toStdString();
}

TEST(Apertium, ShortestChains) {
    // Mode names mix two- and three-letter codes and a regional variant. The expected chains show
    // that find matches "en" to "eng" and "es" to "spa": en→es is the single mode eng-spa, and
    // en→fr goes eng-spa then es-fr.
    const QStringList modes = {QStringLiteral("eng-spa"),   QStringLiteral("spa-eng"),
                               QStringLiteral("fr-es"),     QStringLiteral("es-fr"),
                               QStringLiteral("ro-es"),     QStringLiteral("dan-nob"),
                               QStringLiteral("spa-eng_US")};
    const struct {
        const char *source, *target;
        std::optional<QStringList> chain;
    } cases[] = {
        {"en", "es", QStringList{"eng-spa"}},
        {"en", "fr", QStringList{"eng-spa", "es-fr"}},
        {"ro", "en", QStringList{"ro-es", "spa-eng"}},
        {"en", "ro", std::nullopt},
        {"da", "en", std::nullopt},
        {"es", "es", QStringList{}},
    };
    // en→ro has no mode into Romanian, and da→en only reaches nob, which has no onward mode, so
    // both give nullopt; a language to itself gives an empty chain.
    for (const auto &c : cases)
        EXPECT_EQ(TranslationChain::find(modes, QString::fromLatin1(c.source), QString::fromLatin1(c.target)),
                  c.chain)
            << c.source << "→" << c.target;
}

TEST(Apertium, IndexRefusesPathsOutsideTheModel) {
    // Refused in turn: parent references, an absolute path, an empty segment, a "./" segment, a
    // dot-led name, a backslash, a drive-like colon, and the empty path.
    for (const char *path :
         {"../x", "/etc/passwd", "modes/../../x", "a//b", "./a", ".hidden", "a\\b", "c:x", ""})
        EXPECT_FALSE(ModelIndex::isSafeRelativePath(QString::fromLatin1(path))) << path;
    EXPECT_TRUE(ModelIndex::isSafeRelativePath(QStringLiteral("apertium-fr-es/fr-es.t1x.bin")));
}

TEST(Apertium, BadDownloadsLeaveNothingInstalled) {
    struct Case {
        const char *name;
        std::function<void(Repository &)> spoil;
    };
    // Each case spoils one fresh copy of the Spanish model; every download must fail, and even the
    // hidden temporary folders must be gone from the store.
    const Case cases[] = {
        {"path outside the store",
         [](Repository &r) { r.file(".automorf.bin").path = QStringLiteral("../x"); }},
        {"absolute path", [](Repository &r) { r.file(".automorf.bin").path = QStringLiteral("/tmp/x"); }},
        {"checksum mismatch", [](Repository &r) { r.file(".prob").sha256 = QByteArray(64, 'a'); }},
        {"truncated file",
         [](Repository &r) {
             // The file shrinks but its index entry keeps the old size and hash, so the copy no
             // longer matches the index.
             QFile file(r.folder.filePath(r.file("automorf.bin").path));
             file.resize(file.size() / 2);
         }},
        {"mode running another program",
         [](Repository &r) {
             // The mode file's content is replaced and its size and hash in the index updated to
             // match, so only a check of what the mode runs can refuse this download.
             const QByteArray mode = "rm -rf '/usr/share/apertium/apertium-eng-spa/eng-spa.prob'\n";
             QFile file(r.folder.filePath(QStringLiteral("modes/eng-spa.mode")));
             file.open(QIODevice::WriteOnly | QIODevice::Truncate);
             file.write(mode);
             ModelFile &entry = r.file("modes/eng-spa.mode");
             entry.size = mode.size();
             entry.sha256 = QCryptographicHash::hash(mode, QCryptographicHash::Sha256).toHex();
         }},
        {"language the repository lacks", [](Repository &r) { r.index.models.remove(QStringLiteral("es")); }},
    };
    for (const Case &c : cases) {
        Repository repository;
        c.spoil(repository);
        repository.writeIndex();
        Kit kit(repository.url());
        EXPECT_NE(kit.download(QStringLiteral("en"), QStringLiteral("es")), std::nullopt) << c.name;
        EXPECT_TRUE(kit.storeEntries().isEmpty())
            << c.name << ": " << kit.storeEntries().join(u' ').toStdString();
    }

    // The unspoilt repository installs; the model manager lists the model and deletes it.
    Repository repository;
    Kit kit(repository.url());
    EXPECT_EQ(kit.download(QStringLiteral("en"), QStringLiteral("es")), std::nullopt);
    EXPECT_EQ(kit.storeEntries(), QStringList{QStringLiteral("es")});
    // Deleting through the model manager must remove the "es" folder from disk, not just from its
    // list.
    const auto manager = kit.kit.modelManager();
    const QSet<TranslateRemoteModel> models = manager->downloadedTranslateModels();
    ASSERT_EQ(models,
              QSet<TranslateRemoteModel>{TranslateRemoteModel{TranslateLanguage(QStringLiteral("es"))}});
    std::promise<std::optional<QString>> deleted;
    manager->deleteDownloadedModel(*models.begin(),
                                   [&](std::optional<QString> error) { deleted.set_value(error); });
    EXPECT_EQ(MainQueue::await(deleted.get_future()), std::nullopt);
    EXPECT_TRUE(kit.storeEntries().isEmpty());
}

TEST(Apertium, RepositoryThatDoesNotAnswer) {
    LocalHttpServer server;
    // The index path gets a response the repository cannot complete. Given short limits, the
    // download must end with an error long before the kit's 60-second wait, leaving the store
    // empty.
    server.respond(QStringLiteral("/models/index.json"), {200, {}, false});
    Kit kit(server.url(QStringLiteral("/models/")),
            ModelRepository::Limits{std::chrono::seconds(2), std::chrono::seconds(1)});
    EXPECT_NE(kit.download(QStringLiteral("en"), QStringLiteral("es")), std::nullopt);
    EXPECT_TRUE(kit.storeEntries().isEmpty());
}

TEST(Apertium, QuittingEndsADownloadUnderWay) {
    LocalHttpServer server;
    server.respond(QStringLiteral("/models/index.json"), {200, {}, false});
    Kit kit(server.url(QStringLiteral("/models/")),
            ModelRepository::Limits{std::chrono::seconds(60), std::chrono::seconds(60)});
    std::promise<std::optional<QString>> done;
    kit.kit.translator(TranslateLanguage(QStringLiteral("en")), TranslateLanguage(QStringLiteral("es")))
        ->downloadModelIfNeeded({true, true}, [&](std::optional<QString> error) { done.set_value(error); });
    // Waits until the server has seen the index request, so the cancel reaches a transfer under
    // way. With 60-second limits, only cancelTransfers can end it within the 10-second wait.
    ASSERT_TRUE(
        MainQueue::runUntil([&] { return server.requests(QStringLiteral("/models/index.json")) == 1; }));
    ModelRepository::cancelTransfers();
    EXPECT_NE(MainQueue::await(done.get_future(), std::chrono::seconds(10)), std::nullopt);
    EXPECT_TRUE(kit.storeEntries().isEmpty());
}

TEST(Apertium, AModelFileThatIsNotARegularFileFailsTheDownload) {
    // Listed in the index, and found in a folder of the engine's data without one.
    for (const bool listed : {true, false}) {
        Repository repository;
        // The .prob file is replaced by a FIFO at the same path, and the index still lists it with
        // the old size and hash.
        const QByteArray fifo = QFile::encodeName(repository.folder.filePath(repository.file(".prob").path));
        ASSERT_TRUE(QFile::remove(QFile::decodeName(fifo)));
        // Without a writer, opening it to read would wait for one for good.
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        if (!listed) {
            // Without index.json the model is read from the folder's own layout, so the FIFO check
            // has to hold on that path too.
            ASSERT_TRUE(QFile::remove(repository.folder.filePath(QStringLiteral("index.json"))));
        }
        Kit kit(repository.url());
        const std::optional<QString> error = kit.download(QStringLiteral("en"), QStringLiteral("es"));
        ASSERT_NE(error, std::nullopt) << listed;
        // The error must name the offending file, eng-spa.prob.
        EXPECT_TRUE(error->contains(QStringLiteral("eng-spa.prob"))) << error->toStdString();
        EXPECT_TRUE(kit.storeEntries().isEmpty()) << kit.storeEntries().join(u' ').toStdString();
    }
}

TEST(Apertium, EveryDownloadEndsByADeadlineThatGrowsWithItsSize) {
    // A model whose mode file the server sends at two bytes a second: never stalled, never done.
    const QByteArray mode(1000, ' ');
    ModelIndex index;
    index.models.insert(QStringLiteral("es"),
                        {{QStringLiteral("eng-spa")},
                         {{QStringLiteral("modes/eng-spa.mode"), mode.size(),
                           QCryptographicHash::hash(mode, QCryptographicHash::Sha256).toHex()}}});
    LocalHttpServer server;
    server.respond(QStringLiteral("/models/index.json"), {200, index.toJson()});
    server.respond(QStringLiteral("/models/modes/eng-spa.mode"),
                   {200, mode, true, std::chrono::milliseconds(500)});
    ModelRepository::Limits limits;
    limits.deadlineAllowance = std::chrono::seconds(1);
    limits.floorBytesPerSecond = 1000;
    Kit kit(server.url(QStringLiteral("/models/")), limits);
    const std::optional<QString> error = kit.download(QStringLiteral("en"), QStringLiteral("es"));
    ASSERT_NE(error, std::nullopt);
    EXPECT_TRUE(error->contains(QStringLiteral("longer than 2000 ms"))) << error->toStdString();
    EXPECT_TRUE(kit.storeEntries().isEmpty());
}

TEST(Apertium, AModelBringsOnlyTheFilesItsModesUseWithinTheLimits) {
    Repository repository;
    // Files the index lists that no mode reads.
    ModelEntry &entry = repository.index.models[QStringLiteral("es")];
    // Two 4096-byte files that no mode reads are added to the index, one beside the model's data
    // and one in a folder of its own; they must count towards neither the limits nor the
    // installation.
    for (const char *name : {"apertium-eng-spa/unused.bin", "unused/other.bin"}) {
        const QByteArray content(4096, 'u');
        QDir().mkpath(QFileInfo(repository.folder.filePath(QString::fromLatin1(name))).path());
        QFile file(repository.folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        entry.files.append({QString::fromLatin1(name), content.size(),
                            QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()});
    }
    repository.writeIndex();

    // The check does nothing here; refusal and an empty store are checked by
    // expectRefusedByTheLimits itself.
    expectRefusedByTheLimits(repository.url(), [](const char *) {});

    Kit kit(repository.url());
    ASSERT_EQ(kit.download(QStringLiteral("en"), QStringLiteral("es")), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(kit.store.filePath(QStringLiteral("es/apertium-eng-spa/unused.bin"))));
    EXPECT_FALSE(QFileInfo::exists(kit.store.filePath(QStringLiteral("es/unused"))));
    EXPECT_EQ(kit.translate(QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("The cat")).text,
              QStringLiteral("El gato"));
}

TEST(Apertium, AFileThatCannotBeWrittenWholeFailsTheInstallation) {
    // A data file larger than what the disk takes, small enough to sit in a write buffer until the
    // file is closed; the mode file fits.
    const QByteArray data(10000, 'd');
    QTemporaryDir repository;
    const QString url =
        MadeModel({{QStringLiteral("eng-spa.automorf.bin"), data}}).writeTo(repository.path());
    // Each run gets a fresh store and goes through a helper process given store, repository,
    // language and limit. With 4096, the 10000-byte data file cannot be written whole, and the
    // helper's answer must name it and not say "installed".
    for (const int limit : {4096, 0}) {
        QTemporaryDir store;
        const QString answer =
            QString::fromUtf8(TestEnvironment::runHelper({QStringLiteral("install-model"), store.path(), url,
                                                          QStringLiteral("es"), QString::number(limit)}));
        const QStringList entries =
            QDir(store.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (limit == 0) { // the same model installs where the disk takes it
            EXPECT_EQ(answer, QStringLiteral("installed\n"));
            EXPECT_EQ(entries, QStringList{QStringLiteral("es")});
            EXPECT_EQ(
                QFileInfo(store.filePath(QStringLiteral("es/apertium-eng-spa/eng-spa.automorf.bin"))).size(),
                data.size());
            continue;
        }
        EXPECT_TRUE(answer.contains(QStringLiteral("eng-spa.automorf.bin"))) << answer.toStdString();
        EXPECT_FALSE(answer.startsWith(QStringLiteral("installed"))) << answer.toStdString();
        EXPECT_TRUE(entries.isEmpty()) << entries.join(u' ').toStdString();
    }
}

TEST(Apertium, ModeFilesCountTowardsTheLimitsBeforeAnyIsFetched) {
    // 64 mode files of 64 KiB, "eng-spa" and 63 others: 4 MiB before any data file.
    const QByteArray mode(qint64(64) << 10, ' ');
    ModelEntry entry;
    for (char a = 'a'; a < 'e'; ++a) {
        for (char b = 'a'; b < 'q'; ++b) {
            const QString name = a == 'a' && b == 'a'
                                     ? QStringLiteral("eng-spa")
                                     : QStringLiteral("eng-%1%2").arg(QLatin1Char(a)).arg(QLatin1Char(b));
            entry.modes.append(name);
            entry.files.append({QStringLiteral("modes/%1.mode").arg(name), mode.size(),
                                QCryptographicHash::hash(mode, QCryptographicHash::Sha256).toHex()});
        }
    }
    ModelIndex index;
    index.models.insert(QStringLiteral("es"), entry);
    LocalHttpServer server;
    server.respond(QStringLiteral("/models/index.json"), {200, index.toJson()});
    for (const ModelFile &file : std::as_const(entry.files))
        server.respond(QStringLiteral("/models/") + file.path, {200, mode});

    // Zero requests for every mode file proves the sizes stated in the index are summed and
    // refused before anything is fetched.
    expectRefusedByTheLimits(server.url(QStringLiteral("/models/")), [&](const char *name) {
        for (const ModelFile &file : std::as_const(entry.files))
            EXPECT_EQ(server.requests(QStringLiteral("/models/") + file.path), 0)
                << name << " " << file.path.toStdString();
    });
}

TEST(Apertium, OneDeadlineForTheWholeDownload) {
    // Three data files, each in well under the download's time, all three not.
    QList<std::pair<QString, QByteArray>> data;
    for (const char *name : {"a.bin", "b.bin", "c.bin"})
        data.append({QString::fromLatin1(name), QByteArray("12345678")});
    const MadeModel model(data);
    LocalHttpServer server;
    server.respond(QStringLiteral("/models/index.json"), {200, model.index.toJson()});
    for (const auto &[path, content] : model.files)
        server.respond(QStringLiteral("/models/") + path,
                       {200, content, true, path.endsWith(u".mode") ? 0ms : 100ms});
    // At 1 << 30 bytes a second, three 8-byte files add almost nothing, so the deadline is the
    // 1500 ms allowance. The error quoting 1500 ms shows one deadline covers the whole model, not
    // one per file.
    ModelRepository::Limits limits;
    limits.deadlineAllowance = 1500ms;
    limits.floorBytesPerSecond = qint64(1) << 30;
    Kit kit(server.url(QStringLiteral("/models/")), limits);
    const std::optional<QString> error = kit.download(QStringLiteral("en"), QStringLiteral("es"));
    ASSERT_NE(error, std::nullopt);
    EXPECT_TRUE(error->contains(QStringLiteral("longer than 1500 ms"))) << error->toStdString();
    EXPECT_TRUE(kit.storeEntries().isEmpty()) << kit.storeEntries().join(u' ').toStdString();

    // The index, whose size no one states, gets the allowance alone (not the time of the most an
    // index may hold).
    LocalHttpServer slow;
    slow.respond(QStringLiteral("/models/index.json"), {200, R"({"version": 1, "models": {}})", true, 100ms});
    // The index gets 1000 ms alone. Were it also given the time for the largest index allowed at
    // 16 KiB a second, the quoted deadline would be longer than 1000 ms.
    limits.deadlineAllowance = 1000ms;
    limits.floorBytesPerSecond = qint64(16) << 10;
    Kit slowKit(slow.url(QStringLiteral("/models/")), limits);
    const std::optional<QString> indexError = slowKit.download(QStringLiteral("en"), QStringLiteral("es"));
    ASSERT_NE(indexError, std::nullopt);
    EXPECT_TRUE(indexError->contains(QStringLiteral("longer than 1000 ms"))) << indexError->toStdString();
}

namespace {

// A store folder holding the Spanish model and what an installation and a removal cut short left.
void makeLeftovers(const QString &root) {
    // An interrupted installation (".incoming-es-…"), an interrupted removal (".removing-fr") and
    // the installed "es" model, each holding one empty file.
    for (const char *path : {".incoming-es-a1b2c3/apertium-eng-spa/eng-spa.prob",
                             ".removing-fr/modes/fr-es.mode", "es/modes/eng-spa.mode"}) {
        QDir().mkpath(QFileInfo(root + u'/' + QLatin1String(path)).path());
        QFile file(root + u'/' + QLatin1String(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
}

QStringList entriesOf(const QString &root) {
    return QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// installedCodes must report only "es", ignoring the hidden leftovers. Because the sweep may run
// later, the test polls with runUntil until only "es" remains.
TEST(ModelStore, SweepsWhatAnInstallationOrRemovalCutShortLeftBehind) {
    QTemporaryDir root;
    makeLeftovers(root.path());
    EXPECT_EQ(ModelStore(root.path()).installedCodes(), QStringList{QStringLiteral("es")});
    EXPECT_TRUE(MainQueue::runUntil([&] {
        return entriesOf(root.path()) == QStringList{QStringLiteral("es")};
    })) << entriesOf(root.path()).join(u' ').toStdString();
}

TEST(ModelStore, TheSweepRunsOffTheCallersThreadYetBeforeAnyWrite) {
    const QString incoming = QStringLiteral(".incoming-it-d4e5f6");
    // Whoever asks first, the sweeper's worker or an installation.
    for (const bool workerFirst : {false, true}) {
        SCOPED_TRACE(workerFirst);
        QTemporaryDir root;
        makeLeftovers(root.path());
        std::function<void()> handedOver;
        // The sweep is captured instead of run, so the test decides when, and on which thread, it
        // happens.
        const ModelStore store(root.path(),
                               [&](std::function<void()> sweep) { handedOver = std::move(sweep); });

        // The first use (the list of models on the GUI thread) hands the sweep over and answers.
        EXPECT_EQ(store.installedCodes(), QStringList{QStringLiteral("es")});
        ASSERT_TRUE(handedOver);
        EXPECT_EQ(entriesOf(root.path()).size(), 3) << "swept on the caller's thread";
        if (workerFirst) {
            std::thread(handedOver).join();
            EXPECT_EQ(entriesOf(root.path()), QStringList{QStringLiteral("es")});
        }

        // An installation starts only on a swept folder, and a sweep that comes late (its worker
        // was busy) deletes nothing an installation made since.
        EXPECT_EQ(store.prepare(), std::nullopt);
        EXPECT_EQ(entriesOf(root.path()), QStringList{QStringLiteral("es")});
        // An installation folder made after prepare, with the same name pattern as a leftover; the
        // late sweep must leave it alone.
        ASSERT_TRUE(QDir(root.path()).mkdir(incoming));
        if (!workerFirst)
            std::thread(handedOver).join();
        EXPECT_EQ(entriesOf(root.path()), QStringList({incoming, QStringLiteral("es")}));
    }
}

TEST(Apertium, CorruptedModelFailsTheTranslationOnly) {
    Repository repository;
    // The engine timeout is 3 seconds here, instead of the Kit default of 20.
    Kit kit(repository.url(), {}, std::chrono::seconds(3));
    ASSERT_EQ(kit.download(QStringLiteral("en"), QStringLiteral("es")), std::nullopt);
    // Overwriting an installed data file keeps the model listed as downloaded; the failure must
    // surface as an error on the translation, with no text.
    QFile data(kit.store.filePath(QStringLiteral("es/apertium-eng-spa/eng-spa.automorf.bin")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly | QIODevice::Truncate));
    data.write("not a transducer");
    data.close();
    const Answer answer =
        kit.translate(QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("The dog"));
    EXPECT_EQ(answer.text, std::nullopt);
    EXPECT_NE(answer.error, std::nullopt);
}

TEST(ApertiumBlocks, ParagraphsWholeLongOnesCutAtSentenceEnds) {
    // Empty and whitespace-only texts give no blocks, and a line of only blanks ends a paragraph.
    // "First one. Second one!" is 22 characters, and adding " Third one?" would pass 25. A closing
    // quote stays with its sentence. Without sentence ends, cuts fall at spaces, and without
    // spaces at the length; each emoji is two UTF-16 units, so longest 3 holds one.
    const struct {
        const char *text;
        qsizetype longest;
        QStringList blocks;
    } cases[] = {
        {"", 100, {}},
        {" \n\t ", 100, {}},
        {"One line\nwraps here.\n\nNext  paragraph.\n \n\tLast.\n",
         100,
         {"One line\nwraps here.", "Next  paragraph.", "Last."}},
        {"First one. Second one! Third one? Fourth.", 25, {"First one. Second one!", "Third one? Fourth."}},
        {"He said \"Go.\" Then he\nwent.", 16, {"He said \"Go.\"", "Then he\nwent."}},
        {"no sentence end in this long line", 12, {"no sentence", "end in this", "long line"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"😀😀😀", 3, {"😀", "😀", "😀"}},
    };
    for (const auto &c : cases)
        expectBlocks(c.text, c.longest, c.blocks);
}

TEST(ApertiumBlocks, EveryKindOfBlankLineEndsAParagraph) {
    const struct {
        const char *text;
        QStringList blocks;
    } cases[] = {
        {"One.\r\rTwo.", {"One.", "Two."}},
        {"One\r\nline.\r\n\r\nTwo.\r\n", {"One\r\nline.", "Two."}},
        {"One\rline.\r \rTwo.", {"One\rline.", "Two."}},
        {"One.\n\r\nTwo.", {"One.", "Two."}},
        {"One.\u2029Two. Still two.", {"One.", "Two. Still two."}},
        {"One\u2028line.", {"One\u2028line."}},
    };
    for (const auto &c : cases)
        expectBlocks(c.text, 100, c.blocks);
}

// A block holds whole user-perceived characters, each with its marks, and at least one of them
// whatever the longest block asked for.
TEST(ApertiumBlocks, CutsKeepACharacterWithItsMarks) {
    const struct {
        const char *text;
        qsizetype longest;
        QStringList blocks;
    } cases[] = {
        {"abcde\u0301f", 5, {"abcd", "e\u0301f"}},
        {"xa\u0300\u0323\u0304b", 3, {"x", "a\u0300\u0323\u0304", "b"}},
        {"🇪🇸🇪🇸", 3, {"🇪🇸", "🇪🇸"}},
        {"ab c", 0, {"a", "b", "c"}},
        {"e\u0301 😀", 0, {"e\u0301", "😀"}},
        {"ab", -5, {"a", "b"}},
    };
    for (const auto &c : cases)
        expectBlocks(c.text, c.longest, c.blocks);
}

TEST(ApertiumFormat, ANulSeparatesWhatItStandsBetween) {
    // The stream cannot carry a NUL (it ends a block): it goes as the blank it stands for.
    EXPECT_EQ(ApertiumFormat::block(QString::fromUtf8("Mundo.\0Buenos", 13)).toStdString(),
              "Mundo. Buenos.[]");
}

TEST(ApertiumFormat, BlocksComeBackAsTheirText) {
    // What an engine that changes nothing hands back is the text that went in.
    for (const char *text : {"plain", "ends in a backslash\\", "\\\\", "[a] b^c$ d@e*f/g<h>{i}#j~k",
                             "a full stop.", "\\.", ".[]", ""})
        EXPECT_EQ(ApertiumFormat::text(ApertiumFormat::block(QString::fromUtf8(text))).toStdString(), text);
}

TEST(ApertiumPipeline, DeathAndDelay) {
    // A stand-in stage in the engine's null-flush protocol: echoes each block, dies on "die",
    // never answers "wait".
    const PipelineStage echo{
        QStringLiteral("bash"),
        {QStringLiteral("-c"), QStringLiteral("while IFS= read -r -d '' block; do "
                                              "case \"$block\" in die*) exit 3;; wait*) sleep 60;; esac; "
                                              "printf '%s\\0' \"$block\"; done")}};
    // Two echo stages with a 1500 ms timeout. `read -d ''` takes NUL-terminated blocks, and printf
    // writes each back with a NUL.
    ApertiumPipeline pipeline({echo, echo}, std::chrono::milliseconds(1500));
    const auto text = [](const ApertiumPipeline::Result &result) {
        const auto *translated = std::get_if<ApertiumPipeline::Translated>(&result);
        return translated ? std::optional(translated->text) : std::nullopt;
    };
    const QString specials = QStringLiteral("[a] b\\c ^d$ e@f *g* h/i <j> {k} #l ~m");
    EXPECT_EQ(text(pipeline.translateBlock(specials)), specials);
    const QList<qint64> first = pipeline.processIds();

    // The stage's exit fails the block. kill with signal 0 returning -1 shows the old process no
    // longer exists, where a zombie would still answer.
    EXPECT_EQ(text(pipeline.translateBlock(QStringLiteral("die"))), std::nullopt);
    EXPECT_EQ(::kill(pid_t(first.first()), 0), -1) << "the old processes are gone, not zombies";
    // The next block starts a fresh pipeline, so it succeeds and the process IDs differ.
    EXPECT_EQ(text(pipeline.translateBlock(QStringLiteral("again"))), QStringLiteral("again"));
    EXPECT_NE(pipeline.processIds(), first);

    // The stage sleeps 60 seconds, far past the 1500 ms timeout, so the block fails and the next
    // one succeeds again.
    EXPECT_EQ(text(pipeline.translateBlock(QStringLiteral("wait"))), std::nullopt);
    EXPECT_EQ(text(pipeline.translateBlock(QStringLiteral("after"))), QStringLiteral("after"));
}

TEST(ApertiumEngine, ShutDownFailsATranslationUnderWay) {
    // An engine with all the time in the world: only the shut-down can end the translation.
    Kit kit(QUrl::fromLocalFile(installedData).toString(), {}, std::chrono::minutes(10));
    ASSERT_EQ(kit.download(QStringLiteral("en"), QStringLiteral("es")), std::nullopt);
    ASSERT_EQ(kit.translate(QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("The dog")).error,
              std::nullopt);
    const QString modeFile = kit.store.filePath(QStringLiteral("es/modes/eng-spa.mode"));
    // The first translation has already started this mode's processes; after the shut-down, each
    // of them must be gone.
    const QList<qint64> running = kit.engine.processIds(modeFile);
    ASSERT_FALSE(running.isEmpty());

    std::promise<Answer> done;
    QString longText;
    // 400 lines make the translation long enough that shutDown very likely arrives while it is
    // still running.
    for (int i = 0; i < 400; ++i)
        longText += QStringLiteral("The black dog walks to the big house every day.\n");
    kit.kit.translator(TranslateLanguage(QStringLiteral("en")), TranslateLanguage(QStringLiteral("es")))
        ->translate(longText, [&](std::optional<QString> text, std::optional<QString> error) {
            done.set_value({text, error});
        });
    kit.engine.shutDown();
    const Answer answer = MainQueue::await(done.get_future());
    EXPECT_EQ(answer.text, std::nullopt) << answer.text.value_or(QString()).left(100).toStdString();
    EXPECT_NE(answer.error, std::nullopt);
    for (qint64 pid : running)
        EXPECT_EQ(::kill(pid_t(pid), 0), -1) << "process " << pid << " still exists";
    // A translation asked after shut-down fails, rather than starting the engine again.
    EXPECT_NE(kit.translate(QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("The dog")).error,
              std::nullopt);
}

TEST(ApertiumEngine, ShutDownRacesChainedTranslations) {
    // English to French through Spanish, straight from the installed data.
    const QStringList chain = {installedData + QStringLiteral("/modes/eng-spa.mode"),
                               installedData + QStringLiteral("/modes/es-fr.mode")};
    // Atomics, since callbacks and the client thread may update the counters from other threads.
    std::atomic<int> posted = 0, answered = 0, failed = 0;
    ApertiumEngine engine;
    const auto translate = [&] {
        ++posted;
        engine.translate(QStringLiteral("The dog is black."), chain,
                         [&](std::optional<QString> text, std::optional<QString> error) {
                             EXPECT_NE(text.has_value(), error.has_value());
                             ++answered;
                             if (error)
                                 ++failed;
                         });
    };
    // Posts 200 translations, then waits until the second mode has a process, a sign that some
    // translation has passed into it.
    for (int i = 0; i < 200; ++i)
        translate();
    // Shut down while translations pass from the first mode to the second, and new ones arrive.
    ASSERT_TRUE(MainQueue::runUntil([&] { return !engine.processIds(chain.last()).isEmpty(); },
                                    std::chrono::seconds(60)));
    std::atomic<bool> translating = true;
    // Keeps posting while shutDown runs, so requests arrive during the shut-down as well as before
    // it.
    std::thread client([&] {
        while (translating)
            translate();
    });
    engine.shutDown();
    translating = false;
    client.join();
    // Every translation has answered, once, by the time the shut-down returned; a later one fails at
    // once.
    EXPECT_EQ(answered, posted);
    const int failedBefore = failed;
    // The callback must run before translate returns, as answered equals posted right after the
    // call and failed grows by one.
    translate();
    EXPECT_EQ(answered, posted);
    EXPECT_EQ(failed, failedBefore + 1);
}
