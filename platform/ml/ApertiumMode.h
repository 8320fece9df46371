#pragma once

#include <QString>
#include <QStringList>

#include <variant>

// One program of a translation pipeline and its arguments.
struct PipelineStage {
    QString program;
    QStringList arguments;
};

// Reads an engine mode file (a shell pipeline of the engine's programs over its data files) into
// stages to start without a shell. A model comes from outside, so nothing of the file is run as
// written: only the engine's own programs and plain options are taken, each data file is looked up
// in the model's own folder by its last two path parts ("apertium-fr-es/fr-es.automorf.bin"), and
// every stage runs in null-flush mode ("-z") so that each block of text comes out at once.
class ApertiumMode {
public:
    ApertiumMode() = delete;

    // The stages, or a description of why the file cannot be used.
    static std::variant<QList<PipelineStage>, QString> load(const QString &modeFile,
                                                            const QString &modelFolder);
    static std::variant<QList<PipelineStage>, QString> parse(const QString &pipeline,
                                                             const QString &modelFolder);
    // The data files the mode reads, as paths in its model ("apertium-fr-es/fr-es.automorf.bin"),
    // whether or not they are there yet.
    static std::variant<QStringList, QString> dataFiles(const QString &modeFile);
};
