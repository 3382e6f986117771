#pragma once
// The deploy page's template (UTF-8; served in code page 950). The certificate manager puts the
// certificate's script object in place of "#importCertInfo#"; the page offers the PKCS#12 for
// the browser's own certificate import.

inline constexpr const char* kDeployTemplate = R"(<!DOCTYPE html>
<html><head><meta charset="big5"><title>憑證匯入</title></head>
<body>
<h1>Demo Broker 憑證匯入</h1>
<p id="owner"></p>
<p><a id="p12" download="DemoCertificate.p12">下載憑證檔 (PKCS#12)</a>, 再於瀏覽器的「憑證」設定中匯入。</p>
<script>
#importCertInfo#
document.getElementById("owner").textContent = certInfo.cn + " / " + certInfo.serial + " / " + certInfo.notAfter;
document.getElementById("p12").href = "data:application/x-pkcs12;base64," + certInfo.b64P12Cert;
</script>
</body></html>
)";
