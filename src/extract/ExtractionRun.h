// The extraction run: opens each archive path, chooses the items the filter
// selects, creates the output folder and lets the archive's handler extract
// through one item extraction callback, reporting every step to the console.
#pragma once
#include <vector>

#include "archive/OpenCallbackUI.h"
#include "codecs/Codecs.h"
#include "driver/ItemFilter.h"
#include "extract/ExtractCallbackUI.h"
#include "extract/ExtractionOptions.h"

namespace selvane {

// Raises narrow error texts for a missing archive or one that is a folder.
// A failed archive open is reported and counted by the console, not returned.
HRESULT RunExtraction(const CCodecs &codecs, const std::vector<UString> &archivePaths, const FilterNode &filterRoot,
                      const ExtractionOptions &options, IOpenCallbackUI *openCallback,
                      IExtractCallbackUI *extractCallback, UString &errorMessage, ExtractionStats &stats);

} // namespace selvane
