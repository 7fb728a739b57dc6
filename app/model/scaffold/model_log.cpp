/*
 * Holds one process-wide sink, swapped by exchange and skipped while empty, since calling an empty
 * std::function throws.
 */
#include "app/model/scaffold/model_log.h"

#include <utility>

namespace {

ModelLogSink& Sink() {
    static ModelLogSink sink;
    return sink;
}

}  // namespace

ModelLogSink SetModelLogSink(ModelLogSink sink) {
    return std::exchange(Sink(), std::move(sink));
}

void ModelLog(std::string_view line) {
    if (Sink()) Sink()(line);
}
