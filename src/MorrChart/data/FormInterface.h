#pragma once
// One data request of a chart sheet (element REQUEST): it names the form variables in which the
// screen's reply arrives, copies them into its data set after replies and real-time records,
// loads chart files and the local chart database into the same data set, and knows the price
// scaling of its symbol.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/core/PropertyObject.h"
#include "MorrChart/data/ChartDB.h"
#include "MorrChart/data/DataSet.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IZelForm;
class IZelFormVar;

class MORR_CHART_API CFormInterface : public CPropertyObject {
public:
    CFormInterface();
    ~CFormInterface() override;

    // Must come before any variable property is set: the variables are asked from this form.
    int SetForm(IZelForm* form);
    IZelForm* GetForm() const { return m_pForm; }

    // After a reply: copies every changed bound variable; 1 when the code or a series changed.
    virtual int UpdateDataSet();
    // After a real-time record: updates the current bar, inserts new bars or rebuilds a series.
    virtual int UpdateRealTime(int unused = 0);
    int CanRealTimeUpdate() { return 1; }

    // The code variable's element 0 when one is bound, else the code last seen.
    std::string GetCode();
    // CODEVAR before its first "."; empty without one or when it begins the text.
    std::string GetCodeVarPrefix();
    void CopyProperty(CFormInterface* other);

    // The data sources; each replaces its series. Paths are engine text.
    int LoadCSV(const std::string& path);
    int SaveCSV(const std::string& path);
    int LoadDat(const std::string& path);
    void OpenChartDB(const std::string& table, const std::string& name, int lastDate, int limit,
                     double multiplier);

    CDataSet* GetDataSet() { return m_pDataSet.get(); }
    // The data set may be shared with other holders (a preview sheet, a copy); the last one
    // frees it.
    void SetDataSet(std::shared_ptr<CDataSet> data) {
        m_pDataSet = data ? std::move(data) : std::make_shared<CDataSet>();
    }
    std::shared_ptr<CDataSet> GetSharedDataSet() const { return m_pDataSet; }
    const std::string& GetDefData() const { return m_strDefData; }
    // The default-data file in the data folder; empty without one or for a name that leaves it.
    std::string GetDefDataPath() const;
    const std::string& GetMarket() const { return m_strMarket; }
    int GetTermType() const { return m_nTermType; }
    int GetTick() const { return m_nTick; }
    double GetPriceMultiplier() const { return m_dPriceMultiplier; }
    double GetPriceUnit() const { return m_dPriceUnit; }

    // The fifteen series variables in the order of their properties.
    static constexpr int kSeriesVars = 15;

private:
    void InitProperty() override;
    void BindVar(int slot, const std::string& name);
    void UpdateFormVar(const std::string& key);
    void LoadFromFile(const std::string& path, bool binary);
    void WriteLogData();
    // A real-time record of a later period than the last bar (a new trading day, week or month)
    // starts a bar of its own instead of rewriting the last one.
    int ServerDate() const;
    int RecordDate() const;
    bool StartsNewBar() const;
    void OpenNewBar();
    // Row 0 of every bound variable as the last update left it: what a record written over a
    // finished bar takes back.
    void RememberCurrentBar();

    std::string m_strDefData;
    std::string m_strLogData;
    IZelForm* m_pForm = nullptr;
    std::shared_ptr<CDataSet> m_pDataSet = std::make_shared<CDataSet>();
    IZelFormVar* m_pCodeVar = nullptr;
    std::array<IZelFormVar*, kSeriesVars> m_arVar{};
    std::array<std::optional<double>, kSeriesVars> m_lastBar{};
    CChartDB m_db;
    std::string m_strCode;
    std::string m_strMarket;
    int m_nTermType = -1;
    int m_nTick = 1;
    double m_dPriceMultiplier = 1.0;
    double m_dPriceUnit = 0.01;
    bool m_bLogRefused = false;
};
