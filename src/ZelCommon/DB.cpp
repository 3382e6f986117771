#include "ZelCommon/DB.h"

CDBComponent CDB::m_db;
