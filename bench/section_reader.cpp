/*
 * Times the form's section reader on the largest section of an embedded database, against a bare
 * memchr scan of that database for line ends. The section is chosen by parsing the resource here,
 * then set on the form, and the scan and two reader variants are registered with Google Benchmark.
 * Medians collects the results by name, and measureSectionReader turns them into two rows. The
 * registered functions refer to local objects, so they run and are cleared before it returns.
 */
#include "bench/Bench.h"
#include "support/FormProbe.h"
#include "toolkit/io/Resources.h"

#include <QStringDecoder>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>

using namespace toolkit;

namespace {

// The section of the database with the most entries; of several as large, the last.
int largestSection(const QByteArray& database) {
    const QStringList lines = QString(QStringDecoder(QStringDecoder::Utf8).decode(database)).split("\r\n");
    int largest = -1;
    int largestCount = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.size() < 3 || !line.startsWith('*') || !line.endsWith('*'))
            continue;
        // The key is what stands between the asterisks: "*12*" has 4 characters, mid(1, 2) gives
        // "12", and the key is 12. A line whose middle is no number opens no section.
        bool number = false;
        const int key = line.mid(1, line.size() - 2).toInt(&number);
        if (!number)
            continue;
        // Counts the lines after the header up to "Ende", or to the end of the database if none
        // follows.
        int count = 0;
        while (i + 1 + count < lines.size() && lines[i + 1 + count] != "Ende")
            ++count;
        if (count >= largestCount) {
            largest = key;
            largestCount = count;
        }
    }
    return largest;
}

// A reporter that prints nothing and keeps the median time of each benchmark under its registered
// name. Returning true from ReportContext lets the run go ahead.
class Medians : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                nanoseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> nanoseconds;
};

} // namespace

QList<Row> measureSectionReader(const Settings& settings, int argc, char** argv) {
    const QByteArray database =
        Assembly::GetExecutingAssembly()->GetManifestResourceStream("Mann_Daten.txt")->bytes();
    const int section = largestSection(database);
    MyForm form;
    FormProbe p(form);
    form.setDatenbankNummer(Datenbank::Mann);
    form.setSuchwortNr(section);

    const auto configure = [&settings](benchmark::internal::Benchmark* benchmark) {
        // At least three repetitions, because the library computes a median only from repeated
        // runs.
        benchmark->Repetitions(std::max(3, settings.runs))->ReportAggregatesOnly(true)->MinTime(0.2);
    };
    configure(benchmark::RegisterBenchmark("memchr", [&database](benchmark::State& state) {
        for (auto _ : state) {
            const char* at = database.constData();
            const char* const end = at + database.size();
            int lineEnds = 0;
            // Stepping past each hit moves the search on; at the end the remaining length is 0,
            // memchr returns null and the loop stops.
            while ((at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at))))) {
                ++lineEnds;
                ++at;
            }
            benchmark::DoNotOptimize(lineEnds);
        }
    }));
    for (const int listNumber : {Liste::BekannteGroesse, 0}) {
        const std::string name = "reader/" + std::to_string(listNumber);
        // listNumber is captured by value because the loop variable is gone by the time the
        // benchmark runs.
        configure(
            benchmark::RegisterBenchmark(name.c_str(), [&form, &p, listNumber](benchmark::State& state) {
                for (auto _ : state) {
                    form.suchSchreibFunktion(listNumber);
                    // The list is emptied now and then, outside the time, so it stays a list of one section's
                    // size.
                    if (p.cBoxBekannteGroesse.Items.Count() > 1000) {
                        state.PauseTiming();
                        p.cBoxBekannteGroesse.Items.Clear();
                        state.ResumeTiming();
                    }
                }
            }));
    }
    benchmark::Initialize(&argc, argv);
    Medians medians;
    benchmark::RunSpecifiedBenchmarks(&medians);
    benchmark::ClearRegisteredBenchmarks();
    p.cBoxBekannteGroesse.Items.Clear();

    const QString key = QString::number(section);
    // These lookups must spell the registered names exactly, since the map gives 0 for a name it
    // lacks.
    const double scan = medians.nanoseconds["memchr"];
    return {
        {"section reader, section " + key + " into the known-size list", medians.nanoseconds["reader/4"],
         scan, "ns", 3, "memchr for line ends"},
        {"section reader, section " + key + ", reading only (no list)", medians.nanoseconds["reader/0"], scan,
         "ns", 3, "memchr for line ends"},
    };
}
