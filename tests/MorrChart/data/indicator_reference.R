# Reference indicators from TTR on the same bars (oldest first): SMA, EMA, MACD, stochastics with
# exponential smoothing of 1/3 (n = 5), Bollinger bands and the 14-day RSI; NA where TTR has no
# value.
suppressPackageStartupMessages(library(TTR))
args <- commandArgs(trailingOnly = TRUE)
bars <- read.csv(args[1])
hlc <- as.matrix(bars[, c("high", "low", "close")])
macd <- MACD(bars$close, 12, 26, 9, percent = FALSE)
kd <- stoch(hlc, nFastK = 9, nFastD = 5, nSlowD = 5, maType = "EMA")
bb <- BBands(bars$close, n = 20, sd = 2)
out <- data.frame(sma20 = SMA(bars$close, 20), ema12 = EMA(bars$close, 12), ema26 = EMA(bars$close, 26),
                  macd = macd[, "macd"], signal = macd[, "signal"],
                  k = kd[, "fastD"] * 100, d = kd[, "slowD"] * 100,
                  up = bb[, "up"], mavg = bb[, "mavg"], dn = bb[, "dn"], rsi14 = RSI(bars$close, 14))
write.csv(out, args[2], row.names = FALSE, na = "nan")
