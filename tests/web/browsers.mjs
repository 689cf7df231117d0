// The browsers the page's tests and bench drive, through their WebDriver:
// Debian's Chromium, headless, and WebKit's MiniBrowser (under Xvfb); and
// what a user does with the page: give it files, press a button, take the file.
import {Builder, By, Capabilities, logging, until} from "selenium-webdriver";
import chrome from "selenium-webdriver/chrome.js";
import {spawn} from "node:child_process";

export const kWait = 600000;  // a 100,000-record folder takes a while in a slow browser

export async function openChromium() {
  const options = new chrome.Options()
    .setChromeBinaryPath("/usr/bin/chromium")
    .addArguments("--headless=new", "--no-sandbox", "--disable-gpu", "--lang=en-US", "--window-size=1280,800");
  const prefs = new logging.Preferences();
  prefs.setLevel(logging.Type.PERFORMANCE, logging.Level.ALL);
  options.setLoggingPrefs(prefs);
  const driver = await new Builder().forBrowser("chrome").setChromeOptions(options)
    .setChromeService(new chrome.ServiceBuilder("/usr/bin/chromedriver")).build();
  return {driver, stop: async () => driver.quit()};
}

export async function openWebKit() {
  const port = 4400 + Math.floor(Math.random() * 500);
  const service = spawn("/usr/bin/WebKitWebDriver", ["--port=" + port], {stdio: "ignore"});
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const capabilities = new Capabilities();
  capabilities.set("browserName", "MiniBrowser");
  capabilities.set("webkitgtk:browserOptions", {binary: "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
                                                args: ["--automation"]});
  const driver = await new Builder().usingServer("http://127.0.0.1:" + port).withCapabilities(capabilities).build();
  await driver.manage().window().setRect({width: 1280, height: 800});
  return {driver, stop: async () => { await driver.quit(); service.kill(); }};
}

// What the page handed over: the bytes behind its Save button.
export async function handedOver(driver) {
  const base64 = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
    const save = document.getElementById("save");
    if (save.hidden) return done("");
    fetch(save.dataset.url).then((r) => r.arrayBuffer()).then((bytes) => {
      let text = ""; const view = new Uint8Array(bytes);
      for (let i = 0; i < view.length; i += 32768) text += String.fromCharCode.apply(null, view.subarray(i, i + 32768));
      done(btoa(text));
    });`);
  return base64 ? Buffer.from(base64, "base64") : null;
}

// What the page handed over, in short: its size and, where the browser has
// the means, its SHA-256.
async function digestOf(driver, summed) {
  return driver.executeAsyncScript(`const summed = arguments[0], done = arguments[arguments.length - 1];
    const save = document.getElementById("save");
    if (save.hidden) return done(null);
    fetch(save.dataset.url).then((r) => r.arrayBuffer()).then(async (bytes) => {
      if (!summed || !(self.crypto && crypto.subtle)) return done({size: bytes.byteLength});
      const sum = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
      done({size: bytes.byteLength, sha256: [...sum].map((b) => b.toString(16).padStart(2, "0")).join("")});
    });`, summed);
}

// Gives the page `files` and presses `button`: the seconds to the end box,
// what it says, and what the page handed over (`take`: "bytes", the file
// itself; "digest", its size and SHA-256; "size", its size alone).
export async function convert(driver, files, button, take = "bytes") {
  await driver.executeScript(`document.getElementById("fileInput").value = "";`);
  await driver.findElement(By.id("fileInput")).sendKeys(files.join("\n"));
  // Timed in the page, from the press to the end box, so that the driver's
  // own round trips are not counted.
  await driver.executeScript(`const end = document.getElementById("end");
    window.timed = {};
    document.getElementById(arguments[0]).addEventListener("click", () => { window.timed.started = performance.now(); },
                                                           {once: true, capture: true});
    new MutationObserver((changes, observer) => {
      if (!end.hidden) { window.timed.ended = performance.now(); observer.disconnect(); }
    }).observe(end, {attributes: true});`, button);
  await driver.findElement(By.id(button)).click();
  const end = driver.findElement(By.id("end"));
  await driver.wait(until.elementIsVisible(end), kWait);
  const timed = await driver.executeScript("return window.timed;");
  const seconds = (timed.ended - timed.started) / 1000;
  const text = await driver.findElement(By.id("endText")).getText();
  const digest = take === "bytes" ? null : await digestOf(driver, take === "digest");
  const output = take === "bytes" ? await handedOver(driver) : take === "digest" ? digest : digest && digest.size;
  await driver.findElement(By.id("close")).click();
  return {seconds, text, output};
}

// Gives the page `files`, presses `button`, and presses Cancel once the
// progress shows a file being read: what the end box says, and whether the
// page offers a file.
export async function cancelled(driver, files, button) {
  await driver.executeScript(`document.getElementById("fileInput").value = "";`);
  await driver.findElement(By.id("fileInput")).sendKeys(files.join("\n"));
  await driver.findElement(By.id(button)).click();
  await driver.wait(async () => (await driver.findElement(By.id("progressFile")).getText()).length > 0, kWait);
  await driver.findElement(By.id("cancel")).click();
  const end = driver.findElement(By.id("end"));
  await driver.wait(until.elementIsVisible(end), kWait);
  const text = await driver.findElement(By.id("endText")).getText();
  const offered = await driver.findElement(By.id("save")).isDisplayed();
  await driver.findElement(By.id("close")).click();
  return {text, offered};
}

export async function open(browser, page) {
  const opened = browser === "webkit" ? await openWebKit() : await openChromium();
  await opened.driver.manage().setTimeouts({script: kWait});
  await opened.driver.get("file://" + page);
  await opened.driver.wait(async () => (await opened.driver.findElement(By.id("help")).getText()).length > 0, 60000);
  return opened;
}
