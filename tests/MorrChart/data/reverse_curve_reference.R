# Reference 10-bar simple averages from TTR of the close and of the volume (bars oldest first);
# one line per bar, "nan" where TTR has no value.
suppressPackageStartupMessages(library(TTR))
args <- commandArgs(trailingOnly = TRUE)
bars <- read.csv(args[1])
out <- data.frame(price = SMA(bars$close, 10), volume = SMA(bars$volume, 10))
write.table(out, args[2], row.names = FALSE, col.names = FALSE, na = "nan")
