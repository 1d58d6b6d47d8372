#!/usr/bin/python3
"""The self-assessment form in a real browser: headless Chromium driven through WebDriver.

Makes an answers file with desklab-cli, writes a workstation's form, opens it from disk,
answers by keyboard and by click, checks that dependent items appear only when they apply,
presses "Guardar respuestas", imports the downloaded file with desklab-cli and checks its
status. Every request the page makes is logged: only the page itself may be read, and a
request the page tries on its own is stopped by its content policy.

Usage: selfassess_browser.py DESKLAB-CLI [SCREENSHOT-FOLDER]
Without Chromium, chromedriver or python3-selenium the test fails; with the environment
variable DESKLAB_BROWSER_OPTIONAL=1 (local runs only) it is skipped instead (exit 77).
"""

import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
PASSWORD = "clave secreta\n"


def unavailable(why):
    if os.environ.get("DESKLAB_BROWSER_OPTIONAL") == "1":
        print(f"SKIP: {why} (DESKLAB_BROWSER_OPTIONAL=1)")
        sys.exit(SKIP)
    print(f"FAIL: {why}; install chromium, chromium-driver and python3-selenium "
          "(./tools/desklab.sh test installs them)")
    sys.exit(1)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    unavailable("python3-selenium is not installed")

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = shutil.which("chromedriver") or (
    "/usr/bin/chromedriver" if os.path.exists("/usr/bin/chromedriver") else None)
if not CHROMIUM or not DRIVER:
    unavailable("chromium or chromedriver is not installed")


def cli(desklab, *args, expect=0):
    run = subprocess.run([desklab, *args], input=PASSWORD, capture_output=True, text=True)
    if run.returncode != expect:
        raise AssertionError(f"desklab-cli {' '.join(args)} gave {run.returncode}:\n"
                             f"{run.stdout}{run.stderr}")
    return run.stdout


def check(condition, what):
    if not condition:
        raise AssertionError(what)
    print(f"ok: {what}")


def start_browser(downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--window-size=1280,900", "--no-first-run", "--disable-extensions",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-default-apps"):
        options.add_argument(arg)
    options.add_experimental_option("prefs", {
        "download.default_directory": downloads,
        "download.prompt_for_download": False,
        "safebrowsing.enabled": False,
    })
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": downloads})
    return driver


def radio(driver, numero, value):
    return driver.find_element(By.CSS_SELECTOR, f'input[name="r-{numero}"][value="{value}"]')


def shown(driver, numero):
    return driver.find_element(By.ID, f"p-{numero}").is_displayed()


def answer_form(driver):
    check(not shown(driver, "31a") and not shown(driver, "31b"),
          "31a and 31b are hidden while 31 is unanswered")
    check(shown(driver, "67b"), "67b is asked while 67a is unanswered")
    check(not [e for e in driver.find_elements(By.CSS_SELECTOR, "fieldset.item")
               if e.get_attribute("data-numero") in ("45", "53", "54", "52a")],
          "items that need the evaluator's measurement are not in the form")
    # Keyboard: Space chooses "Sí" of item 31, the arrow key moves to "No" and back.
    radio(driver, "31", "S").send_keys(Keys.SPACE)
    check(shown(driver, "31a") and shown(driver, "31b"), "31a and 31b appear after 31 = Sí")
    driver.switch_to.active_element.send_keys(Keys.ARROW_RIGHT)
    check(radio(driver, "31", "N").is_selected(), "the arrow key moves the answer to No")
    check(not shown(driver, "31a"), "31a disappears again after 31 = No")
    driver.switch_to.active_element.send_keys(Keys.ARROW_LEFT)
    check(shown(driver, "31a"), "31a is back after 31 = Sí by keyboard")
    radio(driver, "31a", "N").send_keys(Keys.SPACE)
    driver.find_element(By.ID, "c-31a").send_keys("Se mueve" + Keys.ENTER + "al escribir")
    # Click: a label chooses the answer.
    radio(driver, "1", "S").find_element(By.XPATH, "..").click()
    radio(driver, "33", "N").find_element(By.XPATH, "..").click()
    radio(driver, "67a", "S").find_element(By.XPATH, "..").click()
    check(not shown(driver, "67b"), "67b disappears after 67a = Sí")
    radio(driver, "42", "N").find_element(By.XPATH, "..").click()
    check(not shown(driver, "43"), "43 is not asked after 42 = No")


def save(driver, downloads):
    driver.find_element(By.ID, "guardar").click()
    check("nombre" in driver.find_element(By.ID, "estado").text,
          "saving without a name asks for it")
    name = driver.find_element(By.ID, "trabajador")
    name.send_keys("Ana <b>Pérez</b>")
    name.send_keys(Keys.TAB)
    driver.switch_to.active_element.send_keys(Keys.ENTER)
    deadline = time.time() + 20
    while time.time() < deadline:
        files = glob.glob(os.path.join(downloads, "*.dkr"))
        if files and not glob.glob(os.path.join(downloads, "*.crdownload")):
            return files[0]
        time.sleep(0.1)
    raise AssertionError("no answers file was downloaded")


def requests_made(driver):
    urls = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            urls.append(message["params"]["request"]["url"])
    return urls


def blocked_request(driver):
    """A request the page itself tries is stopped by the content policy."""
    return driver.execute_async_script("""
        var done = arguments[arguments.length - 1];
        var violated = false;
        document.addEventListener('securitypolicyviolation', function () { violated = true; });
        fetch('http://127.0.0.1:9/fuga').then(function () { done('sent'); },
            function () { setTimeout(function () { done(violated ? 'blocked' : 'failed'); }, 50); });
    """)


def screenshots(driver, folder, form_url):
    os.makedirs(folder, exist_ok=True)
    driver.set_window_size(1280, 900)
    driver.get(form_url)
    driver.save_screenshot(os.path.join(folder, "form-desktop.png"))
    radio(driver, "31", "S").send_keys(Keys.SPACE)
    driver.execute_script("document.getElementById('p-31').scrollIntoView()")
    driver.save_screenshot(os.path.join(folder, "form-desktop-31.png"))
    driver.set_window_size(390, 844)
    driver.get(form_url)
    driver.save_screenshot(os.path.join(folder, "form-phone.png"))
    driver.execute_script("document.getElementById('p-31').scrollIntoView()")
    driver.save_screenshot(os.path.join(folder, "form-phone-31.png"))
    width = driver.execute_script("return document.documentElement.scrollWidth")
    check(width <= 390, f"the form fits a phone's width ({width} px)")


def main():
    desklab = os.path.abspath(sys.argv[1])
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    work = tempfile.mkdtemp(prefix="desklab-browser-")
    try:
        pue = os.path.join(work, "Oficinas <Norte>.pue")
        forms = os.path.join(work, "formularios")
        downloads = os.path.join(work, "descargas")
        os.makedirs(forms)
        os.makedirs(downloads)
        cli(desklab, "create", pue)
        cli(desklab, "add", pue, "--grupo", "1", "--num", "7", "--puesto", "Recepción")
        cli(desklab, "selfassess", "forms", pue, "--dir", forms)
        form = os.path.join(forms, "Autoevaluación grupo 1 puesto 7.html")
        check(os.path.exists(form), "the form file is written")
        form_url = "file://" + form.replace(" ", "%20")
        driver = start_browser(downloads)
        try:
            driver.get(form_url)
            check("Oficinas <Norte>" in driver.find_element(By.TAG_NAME, "header").text,
                  "the company's name is shown as text")
            answer_form(driver)
            returned = save(driver, downloads)
            check(os.path.basename(returned) == "Respuestas grupo 1 puesto 7.dkr",
                  "the answers file has its name")
            urls = requests_made(driver)
            check(any(u.startswith("file:") for u in urls), "the request log sees the page")
            outside = [u for u in urls if not u.startswith(("file:", "data:", "blob:"))]
            check(not outside, f"the form made no network request {outside}")
            check(blocked_request(driver) == "blocked", "the content policy stops any request")
            if shots:
                screenshots(driver, shots, form_url)
        finally:
            driver.quit()
        with open(returned, encoding="utf-8") as f:
            data = json.load(f)
        given = {a["numero"]: a for a in data["respuestas"]}
        check(data["trabajador"] == "Ana <b>Pérez</b>", "the worker's name is kept as typed")
        check(given["31a"]["comentario"] == "Se mueve al escribir",
              "a line end typed in a comment is saved as a blank")
        check(set(given) == {"1", "31", "31a", "33", "42", "67a"},
              "only the items answered and shown are saved")
        print(cli(desklab, "selfassess", "import", pue, returned), end="")
        status = cli(desklab, "selfassess", "status", pue).strip().split("\t")
        check(status[:3] == ["1", "7", "Devuelto"] and status[5] == "Ana <b>Pérez</b>",
              "the form is returned in the status list")
        check(status[6:8] == ["6", "3"], "six answers, three against the ideal")
        cli(desklab, "selfassess", "import", pue, returned, expect=1)
        print("ok: the same file is refused a second time")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
