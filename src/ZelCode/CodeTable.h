#pragma once
// The process-wide table of every tradable code: market name -> code -> field name -> value,
// all engine text (Big5), keys compared exactly (fixed-width codes keep their trailing blanks).
// It is filled from code files that XML descriptions in the Data folder lay out, answers the
// code queries of every deliverable and writes the product combo files. It belongs to the
// user-interface thread of its process and takes no lock.

#include "ZelCode/CodeFields.h"
#include "ZelCode/CodeMarket.h"
#include "ZelCode/SortStringArray.h"
#include "ZelCode/ZelCodeApi.h"

#include <string>
#include <vector>

class CXMLNode;

class ZEL_CODE_API CCodeTable {
public:
    CCodeTable() = delete;

    // --- Loading -------------------------------------------------------------------------
    // Loads the description Data/<fileName>. An empty filter loads every code file it names;
    // a file name refreshes only the code file of that name. Problems are shown in message
    // boxes and never reported to the caller: the result is always 0.
    static int LoadCodeTable(const std::string& fileName, const std::string& filter = {});
    static void UnLoadCodeTable();
    static void ReadXML(const CXMLNode& root, const std::string& filter);
    static void ProcessCodeNode(const CXMLNode& node, const std::string& path);
    // Refreshes the market of a code file in place: codes the file no longer lists disappear.
    // A "VARIABLE" node is read as separated text, any other as fixed-width.
    static void ProcessCodeNodeRep(const CXMLNode& node, const std::string& path, const std::string& type = "FIXED",
                                   const std::string& separator = {});
    static void ProcessCodeNodeVar(const CXMLNode& node, const std::string& path, const std::string& separator);
    // The market, or null. The overseas markets "gbhkp", "gbhko" and "gbhka" are loaded from
    // "ZelGBCode.xml" on the first request that finds them missing.
    static CCodeMarket* GetMarketData(const std::string& market);
    // A new empty market in place of any market of that name.
    static CCodeMarket* AddNewMarket(const std::string& market);
    static CCodeFields* AddNewCode(CCodeMarket* market, const std::string& code);
    // Appends the parts of text between separators: runs of separators give no empty part, a
    // text ending in a separator gives an empty last part, a text beginning with one is not
    // split. A separator byte that is the second byte of a Big5 character does not split.
    static void StrSplit(std::vector<std::string>& parts, const std::string& text, const std::string& separator);
    // Empties the table and forgets that the overseas description was reported (tests).
    static void Reset();
    // Changes with every load, refresh or unload of a market, so that what a caller built from
    // the codes can tell that it is out of date.
    static unsigned GetLoadCount();

    // --- Queries -------------------------------------------------------------------------
    // Direct lookups never load an overseas market and never add anything to the table.
    static const CCodeFields* GetCodeList(const std::string& market, const std::string& code);
    static std::string GetCodeData(const std::string& market, const std::string& code, const std::string& field);
    static std::string GetWanted(const std::string& market, const std::string& code, const std::string& field);
    static int ChkMarket(const std::string& code, const std::string& market);
    // The first market, in loading order, that holds the code; empty when none does.
    static std::string GetMarketType(const std::string& code);
    // TseOtc of the stock as a number; -1 when it has none.
    static int IsOTC(const std::string& code);
    // "O" over the counter, "S" listed, "R" emerging, or empty.
    static std::string GetOTCPrefix(const std::string& code);
    // Month letters: A to L for calls and futures, M to X for puts.
    static std::string GetMonthAlph(int month, int put);
    static int GetMonthNum(const std::string& letter);
    static std::string CallorPut(const std::string& letter);
    // The contract of the product with the smallest ExpDay (the first of equal ones).
    static const CCodeFields* GetRecentFuture(const std::string& product);
    // An at-the-money option of the product: of the given ExpDay month, or when month is null
    // the one with the smallest ExpDay.
    static const CCodeFields* GetOptionATM(const std::string& product, const char* month, const std::string& callPut);
    static void GetStockOptionList(const std::string& stockCode, std::vector<std::string>& codes);
    // The stock futures product (or, for "nnnnO", stock options product) of a stock code.
    static std::string GetFOStockCode(const std::string& code);
    static void GetFOStockCodeArray(const std::string& code, std::vector<std::string>& products);
    static void LoadCodeDataArray(const std::string& market, std::vector<std::string>& codes,
                                  std::vector<std::string>& names, std::vector<std::string>& sequences);
    // "stockonly" (any case) is the "stock" market without its warrants.
    static void LoadCodeDataArray(const std::string& market, std::vector<std::string>& codes,
                                  std::vector<std::string>& names);

    // --- Combo files -----------------------------------------------------------------------
    // Write Data/cmb/future.txt and Data/FutureToStock.txt (and the options' twins); 1 when
    // both were written, else 0.
    static int MakeFuCmbFile();
    static int MakeOptCmbFile();
    // Build the product items and link lines, writing Data/cmb/sfuture.txt (soption.txt) on
    // the way; 0 when that file cannot be written.
    static int MakeFuMktArray(CSortStringArray& items, CSortStringArray& codes);
    static int MakeOptMktArray(CSortStringArray& items, CSortStringArray& codes);
    // The lines of Data<fileName> without their line ends, at most maxLines of them and
    // bufferSize bytes counting one terminator per line; none when the file is missing.
    static std::vector<std::string> ReadDataTextLines(const std::string& fileName, size_t maxLines = 1024,
                                                      size_t bufferSize = 8000);
};
