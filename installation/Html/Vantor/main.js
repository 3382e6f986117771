'use strict';
// The certificate manager's page: login, menu, the two certificate panes and the in-page birth-date
// and one-time-password checks. Every program call goes through the window's channel and is
// awaited; while one runs the page is busy, so it never calls twice at once.

const IDLE_ALIVE_MS = 300000;
const IDLE_LOGOUT_S = 600;
const IDLE_WARN_S = 30;
const OTP_WAIT_S = 300;
const FAIL_LIMIT = 3;

// The only source of time; tests replace it.
let pageNow = () => Date.now();

const $ = (id) => document.getElementById(id);

const state = {
    loggedIn: false, loginId: '', birthday: '', mobiles: [], emails: [], fnStatus: '',
    svrSerial: '', lastInput: pageNow(), birthdayFails: 0, otpFails: 0, continuation: null,
    busy: 0, idleTimer: null, otpTimer: null, otpLeft: 0,
};

// ---- channel ----
// The calls that may take the user's certificate from a file, asking for it when they need to:
// after each the file line names the file the program now holds.
const FILE_CALLS = new Set(['qryClntCertInfo', 'qryIECertInfo', 'loadPfxFileWithDialog', 'changePfxPwd', 'deployCert']);
async function call(name, ...args) {
    const external = await window.externalReady;
    state.busy++;
    $('divBusy').style.display = 'flex';
    try {
        const reply = await new Promise((resolve) => external[name](...args, resolve));
        if (FILE_CALLS.has(name)) await refreshFileLine();
        return reply;
    } finally {
        if (--state.busy === 0) $('divBusy').style.display = 'none';
    }
}

// {'name':'value',...} with the escapes \\ \' \r \n \uXXXX; read, never evaluated.
function parseReply(text) {
    const out = {};
    if (typeof text !== 'string') return out;
    let i = text.indexOf('{');
    if (i < 0) return out;
    i++;
    const readString = () => {
        if (text[i] !== "'") return null;
        i++;
        let s = '';
        while (i < text.length && text[i] !== "'") {
            let c = text[i++];
            if (c === '\\') {
                const e = text[i++];
                if (e === 'n') c = '\n';
                else if (e === 'r') c = '\r';
                else if (e === 'u') { c = String.fromCharCode(parseInt(text.substr(i, 4), 16)); i += 4; }
                else c = e;
            }
            s += c;
        }
        i++;
        return s;
    };
    while (i < text.length) {
        const name = readString();
        if (name === null || text[i] !== ':') break;
        i++;
        const value = readString();
        if (value === null) break;
        out[name] = value;
        if (text[i] === ',') i++;
        else break;
    }
    return out;
}

const trim = (s) => String(s || '').trim();
const toInt = (s) => { const n = parseInt(s, 10); return isNaN(n) ? 0 : n; };
const alertText = (s) => window.alert(s);
const ask = (s) => window.confirm(s);

// ---- user activity and idle logout ----
function onInput() {
    const now = pageNow();
    const idle = now - state.lastInput;
    state.lastInput = now;
    $('divCountDownMask').style.display = 'none';
    if (idle > IDLE_ALIVE_MS) call('iAmAlive');
}
document.addEventListener('keydown', onInput, true);
document.addEventListener('mousedown', onInput, true);
document.addEventListener('contextmenu', (e) => e.preventDefault());

async function idleTick() {
    if (!state.loggedIn || state.busy) return;
    const left = IDLE_LOGOUT_S - Math.round((pageNow() - state.lastInput) / 1000);
    const mask = $('divCountDownMask');
    if (left <= 0) {
        stopIdleCheck();
        mask.textContent = '';
        await call('doLogout', state.loginId);
        await call('closeApp');
    } else if (left <= IDLE_WARN_S) {
        mask.textContent = '系統將在' + left + '秒後自動登出!!';
        mask.style.display = 'flex';
    } else {
        mask.style.display = 'none';
    }
}
function startIdleCheck() {
    stopIdleCheck();
    state.idleTimer = setInterval(idleTick, 1000);
}
function stopIdleCheck() {
    if (state.idleTimer) clearInterval(state.idleTimer);
    state.idleTimer = null;
}

// ---- login ----
async function login() {
    const id = trim($('idno').value), pw = trim($('pwd').value);
    if (!id) { alertText('身分證字號空白'); return; }
    if (!pw) { alertText('登入密碼空白'); return; }
    const upper = id.toUpperCase();
    $('idno').value = upper;
    const r = parseReply(await call('doLogin', upper, pw));
    if (r.errCode !== '0') { alertText(r.errMsg || '登入失敗'); return; }
    state.loginId = upper;
    state.birthday = r.birthday || '';
    state.mobiles = (r.mobile || '').split(',').filter((s) => s);
    state.emails = (r.email || '').split(',').filter((s) => s);
    $('idno').disabled = $('pwd').disabled = true;
    $('pwd').value = '';
    state.loggedIn = true;
    $('btnLogin').textContent = '登出';
    const counts = await setMenu();
    if (counts.certCount > 0) await showRecords(true);
    await guidance(state.fnStatus);
    startIdleCheck();
}

async function logout() {
    if (!trim($('idno').value)) { alertText('登入帳號空白'); return; }
    if (!ask('您確定要執行登出並關閉應用程式??')) return;
    await endProgram();
}
async function endProgram() {
    stopIdleCheck();
    await call('doLogout', state.loginId);
    await call('closeApp');
}

// ---- menu ----
const MENU = ['btnQrySvrCert', 'btnApplyCert', 'btnRenewCert', 'btnRevokeCert', 'btnChgUsrPwd',
              'btnUsrPwdHint', 'btnDepCert'];
async function setMenu() {
    MENU.forEach((id) => { $(id).disabled = true; });
    const counts = { certCount: 0, effectCertCount: 0 };
    if (!state.loggedIn) return counts;
    const r = parseReply(await call('getFnStatus', state.loginId));
    if (r.errCode === '0') {
        state.fnStatus = r.fnStatus || '';
        counts.certCount = toInt(r.certCount);
        counts.effectCertCount = toInt(r.effectCertCount);
    } else {
        alertText(r.errMsg || '');
        state.fnStatus = '';
    }
    $('btnApplyCert').disabled = state.fnStatus.charAt(0) === '0';
    $('btnRenewCert').disabled = state.fnStatus.charAt(1) === '0';
    $('btnRevokeCert').disabled = $('btnDepCert').disabled = !(counts.effectCertCount > 0);
    $('btnQrySvrCert').disabled = !(counts.certCount > 0);
    $('btnChgUsrPwd').disabled = $('btnUsrPwdHint').disabled = false;
    await refreshFileLine();
    return counts;
}
async function refreshFileLine() {
    const r = parseReply(await call('getClientPfxFilePath'));
    $('tdPfxFilePath').textContent = r.pfxFileExist === 'Y' ? (r.pfxFilePath || '') : '';
}

async function guidance(fnStatus) {
    const s = trim(fnStatus);
    if (!s) return;
    const a = s.charAt(0), b = s.charAt(1);
    if (a === '1' || a === '3') { if (ask('直接開始憑證申請??')) await apply(); }
    else if (a === '2') { if (ask('您的憑證申請操作未完成, 繼續進行憑證申請??')) await apply(); }
    else if (b === '1') { if (ask('您的憑證即將到期, 直接進行憑證更新??')) await renew(); }
    else if (b === '2') { if (ask('您的憑證更新操作尚未完成, 繼續進行憑證更新??')) await renew(); }
}

// ---- certificate actions ----
const PFX_REMINDER = '提醒您，憑證檔密碼為您申請時自行設定的密碼(至少8碼)。若欲修改憑證密碼，請點選左側『憑證密碼變更』功能。';

async function apply() {
    if (trim(state.fnStatus).charAt(0) === '1') openBirthdayDlg(applyAction);
    else await applyAction();
}
async function renew() {
    if (trim(state.fnStatus).charAt(1) === '1') openBirthdayDlg(renewAction);
    else await renewAction();
}
async function certAction(button, method, done) {
    $(button).disabled = true;
    const r = parseReply(await call(method, trim($('idno').value)));
    await setMenu();
    if (r.errCode !== '0') { alertText(r.errMsg || ''); return; }
    const f = parseReply(await call('getClientPfxFilePath'));
    alertText(done + '!!\n憑證已成功申請至預設路徑(' + (f.pfxFilePath || '') + ')中!!\n\n' + PFX_REMINDER);
    await showRecords(false);
}
const applyAction = () => certAction('btnApplyCert', 'crtNewCert', '憑證申請成功');
const renewAction = () => certAction('btnRenewCert', 'replaceCert', '憑證更新成功');

async function revoke() {
    if (!ask('確定要進行憑證註銷?')) return;
    $('btnRevokeCert').disabled = true;
    const r = parseReply(await call('revokeCert', state.loginId));
    if (r.errCode !== '0') { alertText(r.errMsg || ''); return; }
    alertText('您的憑證已註銷, 接下來將強制將您登出, 請重新登入。');
    await endProgram();
}

async function changePassword() {
    const r = parseReply(await call('changePfxPwd', state.loginId));
    alertText(r.errCode !== '0' ? (r.errMsg || '') : '憑證檔密碼變更完成');
}
async function deploy() {
    alertText('點選確定後，系統將自動開啟瀏覽器進行憑證匯入瀏覽器作業，待匯入完成後，將此程式與開啟之網頁關閉即可開始線上交易。');
    const r = parseReply(await call('deployCert', state.loginId));
    if (r.errCode !== '0') alertText(r.errMsg || '');
}
function passwordHint() {
    alertText(PFX_REMINDER);
}
async function openLink(method, name) {
    const url = trim(await call(method));
    if (url) window.open(url, name, 'width=1024,height=768,toolbar=yes,menubar=yes,scrollbars=yes,location=yes,status=yes,resizable=yes');
}

// ---- panes ----
// yyyyMMddhhmmss → yyyy/MM/dd hh:mm:ss
function dateText(s) {
    s = String(s || '');
    if (!/^\d{14}$/.test(s)) return s;
    return s.substr(0, 4) + '/' + s.substr(4, 2) + '/' + s.substr(6, 2) + ' ' +
           s.substr(8, 2) + ':' + s.substr(10, 2) + ':' + s.substr(12, 2);
}
function nowText() {
    const d = new Date(pageNow());
    const p = (n) => String(n).padStart(2, '0');
    return d.getFullYear() + p(d.getMonth() + 1) + p(d.getDate()) + p(d.getHours()) + p(d.getMinutes()) + p(d.getSeconds());
}
function row(table, label, value, cls) {
    const tr = table.insertRow();
    const th = document.createElement('th');
    th.textContent = label;
    tr.appendChild(th);
    const td = tr.insertCell();
    td.textContent = value;
    if (cls) td.className = cls;
}
function fillPane(pane, r, withState) {
    pane.replaceChildren();
    if (!r.serial) return;
    const table = document.createElement('table');
    row(table, '身分證號', r.certUserId || '');
    row(table, 'CN', r.cn || '');
    row(table, '憑證序號', r.serial);
    row(table, '憑證效期(起)', dateText(r.notBefore));
    row(table, '憑證效期(迄)', dateText(r.notAfter));
    if (withState) {
        const st = r.state || '';
        const cls = ['0', '10', '12', '13', '50'].includes(st) ? 'blue' : (st === '31' ? 'red' : '');
        row(table, '憑證狀態', (r.stateMessage || '') + '(' + st + ')', cls);
    }
    pane.appendChild(table);
}
function showServer(r) {
    fillPane($('tdSvrCertInfo'), r, true);
    state.svrSerial = r.serial || '';
}
function showLocal(r) {
    const pane = $('tdClntCertInfo');
    fillPane(pane, r, false);
    if (state.svrSerial && r.serial && state.svrSerial !== r.serial && String(r.notAfter || '') > nowText()) {
        const line = document.createElement('div');
        line.className = 'red';
        line.textContent = '您選取的憑證非您所申請之最新憑證，請重新選取正確憑證。';
        pane.appendChild(line);
        alertText('您目前電腦上所指定之憑證並非最新之憑證檔，\n為確保交易下單功能正常，請執行右下方之「自行選取憑證」\n功能，重新選取最新申請之憑證檔案。');
    }
}
async function showRecords(atLogin) {
    const svr = parseReply(await call('qrySvrCertInfo', state.loginId));
    showServer(svr);
    if (atLogin && (svr.state === '20' || svr.state === '30')) return;
    showLocal(parseReply(await call('qryIECertInfo', state.loginId)));
}
async function chooseFile() {
    const path = trim(await call('loadPfxFileWithDialog'));
    if (!path) return;
    showLocal(parseReply(await call('qryClntCertInfo', state.loginId)));
    await showRecords(false);
}

// ---- birth-date check ----
function openBirthdayDlg(continuation) {
    state.continuation = continuation;
    state.birthdayFails = 0;
    $('birthdaydlg_birthday').value = '';
    $('divBirthdayDlg').style.display = 'flex';
    $('birthdaydlg_birthday').focus();
}
function closeBirthdayDlg() {
    $('divBirthdayDlg').style.display = 'none';
}
function birthdayOk() {
    const value = $('birthdaydlg_birthday').value;
    if (!value) { alertText('您尚未輸入生日'); return; }
    if (value !== state.birthday) {
        state.birthdayFails++;
        if (state.birthdayFails < FAIL_LIMIT) { alertText('生日驗證錯誤，請重新輸入！'); return; }
        alertText('生日驗證錯誤三次，本次憑證申請作業取消。');
        closeBirthdayDlg();
        return;
    }
    const s = trim(state.fnStatus);
    if (s.charAt(0) === '1') alertText('生日驗證通過，接下來將繼續為您進行憑證申請');
    else if (s.charAt(1) === '1') alertText('生日驗證通過，接下來將繼續為您進行憑證更新');
    else { alertText('作業不合法，程續執行中斷。'); closeBirthdayDlg(); return; }
    closeBirthdayDlg();
    openOtpDlg(state.continuation);
}

// ---- one-time-password check ----
const OTP_HINT = '請輸入驗證碼';
function maskedNumber(s) {
    return s.substr(0, 4) + '***' + s.substr(7);
}
function openOtpDlg(continuation) {
    state.continuation = continuation;
    state.otpFails = 0;
    stopOtpCountdown();
    $('rdoOtpTypeSms').checked = true;
    chooseOtpType('sms');
    const code = $('otpCode');
    code.value = '';
    code.placeholder = OTP_HINT;
    code.disabled = true;
    $('btnOtpValidate').disabled = true;
    $('divOtpValidateDlg').style.display = 'flex';
}
function closeOtpDlg() {
    stopOtpCountdown();
    $('divOtpValidateDlg').style.display = 'none';
}
function otpKind() {
    return $('rdoOtpTypeSms').checked ? 'sms' : ($('rdoOtpTypeEmail').checked ? 'email' : '');
}
function otpSendLabel() {
    return otpKind() === 'email' ? '送出' : '發送簡訊';
}
function chooseOtpType(kind) {
    const list = $('selOtpTarget');
    list.replaceChildren();
    const sms = kind === 'sms';
    for (const target of sms ? state.mobiles : state.emails) {
        const option = document.createElement('option');
        option.value = target;
        option.textContent = sms ? maskedNumber(target) : target;
        list.appendChild(option);
    }
    if (list.options.length) list.selectedIndex = 0;
    $('tdOtpTypePrompt').textContent = sms ? '請選擇手機號碼收取 OTP 驗證簡訊' : '請選擇 Email 信箱收取 OTP 驗證碼';
    if (!state.otpTimer) $('btnSendOtp').textContent = sms ? '發送簡訊' : '送出';
}
async function sendOtp() {
    if (state.otpTimer) return;
    const kind = otpKind();
    if (!kind) { alertText('OTP驗證碼收取方式未指定'); return; }
    const target = $('selOtpTarget').value;
    if (!target) { alertText(kind === 'sms' ? '手機號碼未指定' : 'Email 未指定'); return; }
    const r = parseReply(await call('sendOtp', state.loginId, kind, target));
    if (r.errCode !== '0') {
        alertText('傳送 OTP 驗證碼失敗!!\n' + (r.errMsg || '') + '\n請稍後再重新嘗試進行憑證申請/更新。');
        return;
    }
    alertText('OTP 驗證碼已送出!!');
    $('otpCode').disabled = false;
    $('btnOtpValidate').disabled = false;
    state.otpLeft = OTP_WAIT_S;
    state.otpEnd = pageNow() + OTP_WAIT_S * 1000;
    $('btnSendOtp').disabled = true;
    showOtpCountdown();
    state.otpTimer = setInterval(otpTick, 1000);
}
function showOtpCountdown() {
    const m = Math.floor(state.otpLeft / 60), s = state.otpLeft % 60;
    $('btnSendOtp').textContent = '倒數 ' + (state.otpLeft >= 60 ? m + ' 分 ' : '') + s + ' 秒';
}
function otpTick() {
    state.otpLeft = Math.max(0, Math.round((state.otpEnd - pageNow()) / 1000));
    if (state.otpLeft > 0) { showOtpCountdown(); return; }
    stopOtpCountdown();
    const code = $('otpCode');
    code.value = '';
    code.disabled = true;
}
function stopOtpCountdown() {
    if (state.otpTimer) clearInterval(state.otpTimer);
    state.otpTimer = null;
    $('btnSendOtp').disabled = false;
    $('btnSendOtp').textContent = otpSendLabel();
}
async function validateOtp() {
    const code = $('otpCode').value;
    if (!code || code === OTP_HINT) { alertText('OTP 驗證碼未輸入!!'); return; }
    const r = parseReply(await call('validateOtp', state.loginId, code));
    if (r.errCode !== '0') {
        state.otpFails++;
        if (state.otpFails >= FAIL_LIMIT) {
            alertText('OTP 驗證碼錯誤!!\n驗證碼輸入錯誤已超過' + FAIL_LIMIT + '次, 請重新進行憑證申請/更新。');
            closeOtpDlg();
        } else {
            alertText('OTP 驗證碼錯誤!!\n累計輸入錯誤' + state.otpFails + '次, 請重新輸入驗證碼。');
            $('otpCode').value = '';
        }
        return;
    }
    alertText('OTP 驗證碼正確, 接下來將為您繼續進行憑證申請/更新作業');
    closeOtpDlg();
    if (state.continuation) await state.continuation();
}

// ---- wiring ----
const guarded = (f) => () => { if (!state.busy) f(); };
$('btnLogin').addEventListener('click', guarded(() => (state.loggedIn ? logout() : login())));
$('pwd').addEventListener('keydown', (e) => { if (e.key === 'Enter' && !state.loggedIn && !state.busy) login(); });
$('btnQrySvrCert').addEventListener('click', guarded(() => showRecords(false)));
$('btnApplyCert').addEventListener('click', guarded(apply));
$('btnRenewCert').addEventListener('click', guarded(renew));
$('btnRevokeCert').addEventListener('click', guarded(revoke));
$('btnChgUsrPwd').addEventListener('click', guarded(changePassword));
$('btnUsrPwdHint').addEventListener('click', guarded(passwordHint));
$('btnDepCert').addEventListener('click', guarded(deploy));
$('btnUsageLink').addEventListener('click', guarded(() => openLink('getUsageLink', 'usage')));
$('btnDlLink').addEventListener('click', guarded(() => openLink('getDownloadLink', 'download')));
$('btnOpnFMgr').addEventListener('click', guarded(chooseFile));
$('birthdaydlg_birthday').addEventListener('input', (e) => { e.target.value = e.target.value.replace(/\D/g, ''); });
$('birthdaydlg_birthday').addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && Number(e.target.value) >= 8) birthdayOk();
});
$('btnBirthdayOk').addEventListener('click', birthdayOk);
$('btnBirthdayCancel').addEventListener('click', () => { state.birthdayFails = 0; closeBirthdayDlg(); });
$('rdoOtpTypeSms').addEventListener('change', () => chooseOtpType('sms'));
$('rdoOtpTypeEmail').addEventListener('change', () => chooseOtpType('email'));
$('btnSendOtp').addEventListener('click', guarded(sendOtp));
$('otpCode').addEventListener('input', (e) => { e.target.value = e.target.value.replace(/\D/g, '').substr(0, 6); });
$('btnOtpValidate').addEventListener('click', guarded(validateOtp));
$('btnOtpClose').addEventListener('click', () => {
    alertText('您選擇了取消 OTP 驗證, 請重新進行憑證申請/更新!!');
    closeOtpDlg();
});

async function start() {
    const info = await call('getUserInfo');
    const version = parseReply(await call('getClientVersion'));
    $('divClientVersion').textContent = 'Version:' + (version.clientVersion || '');
    if (info) {
        const at = info.indexOf('||');
        $('idno').value = at < 0 ? info : info.substr(0, at);
        $('pwd').value = at < 0 ? '' : info.substr(at + 2);
        await login();
    }
}
window.addEventListener('load', start);
