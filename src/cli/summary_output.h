#pragma once

#include <vector>

#include "output_writer.h"
#include "summary/summary_columns.h"
#include "text/text_encoding.h"

// The summary's groups as the command writes them, in `order` and in
// `columns`: a header row of the column names and a row of tab-separated
// values per group, or with `json` one object per group and line, keyed by
// the same names (numbers bare, texts as strings).
void WriteSummary(const StatementSummary &summary, const std::vector<std::uint32_t> &order,
                  const std::vector<SummaryColumn> &columns, bool json, TextEncoding encoding,
                  OutputWriter &out);
