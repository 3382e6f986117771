# Reference Donchian midpoints from TTR on the same bars (oldest first) for 9, 26 and 52 bars;
# one line per bar, "nan" where TTR has no value.
suppressPackageStartupMessages(library(TTR))
args <- commandArgs(trailingOnly = TRUE)
bars <- read.csv(args[1])
hl <- as.matrix(bars[, c("high", "low")])
out <- data.frame(mid9 = DonchianChannel(hl, 9)[, "mid"], mid26 = DonchianChannel(hl, 26)[, "mid"],
                  mid52 = DonchianChannel(hl, 52)[, "mid"])
write.table(out, args[2], row.names = FALSE, col.names = FALSE, na = "nan")
