#pragma once
// The deploy page's template (UTF-8; served in code page 950). The certificate manager puts the
// certificate's script object in place of "#importCertInfo#"; the page shows the certificate's
// fields and offers the PKCS#12 for the browser's own certificate import, which asks for the
// password that protects it.

inline constexpr const char* kDeployTemplate = R"(<!DOCTYPE html>
<html><head><meta charset="big5"><title>憑證匯入</title>
<style>
body { font-family: sans-serif; margin: 24px; }
th { text-align: left; padding-right: 16px; }
td { font-family: monospace; word-break: break-all; }
</style></head>
<body>
<h1>Demo Broker 憑證匯入</h1>
<table>
<tr><th>憑證用戶</th><td id="cn"></td></tr>
<tr><th>憑證序號</th><td id="serial"></td></tr>
<tr><th>發行者</th><td id="issuer"></td></tr>
<tr><th>有效期間</th><td id="validity"></td></tr>
<tr><th>憑證指紋 (SHA-1)</th><td id="finger"></td></tr>
</table>
<ol>
<li><a id="p12" download="DemoCertificate.p12">下載憑證檔 (PKCS#12)</a>。</li>
<li>在瀏覽器的「設定」中開啟「憑證」, 選擇「匯入」並指定剛下載的憑證檔。</li>
<li>瀏覽器詢問密碼時, 請輸入您自己的憑證密碼 (憑證檔的密碼; 由憑證存放區佈署時, 為您在選擇瀏覽器時設定的密碼)。</li>
<li>匯入完成後, 請刪除下載的憑證檔。</li>
</ol>
<script>
#importCertInfo#
document.getElementById("cn").textContent = certInfo.cn;
document.getElementById("serial").textContent = certInfo.serial;
document.getElementById("issuer").textContent = certInfo.issuer;
document.getElementById("validity").textContent = certInfo.notBefore + " - " + certInfo.notAfter;
document.getElementById("finger").textContent = certInfo.certfinger;
document.getElementById("p12").href = "data:application/x-pkcs12;base64," + certInfo.b64P12Cert;
</script>
</body></html>
)";
