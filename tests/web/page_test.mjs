// Drives Ruvuvov1.html in a real browser as a user would: opened from the
// disk, given each case's files, both buttons pressed in turn; writes what
// the page handed over and what its end box said into the case's folder,
// for scripts/test-web.sh to compare with the Linux tool's; takes
// screenshots; says which addresses the page asked for (Chromium).
// Usage: node page_test.mjs chromium|webkit PAGE CASES SHOTS
import {logging} from "selenium-webdriver";
import fs from "node:fs";
import path from "node:path";
import {cancelled, convert, open} from "./browsers.mjs";

const [browser, page, casesFolder, shotsFolder] = process.argv.slice(2);
const {driver, stop} = await open(browser, path.resolve(page));
let failed = false;
try {
  fs.mkdirSync(shotsFolder, {recursive: true});
  fs.writeFileSync(path.join(shotsFolder, browser + "-1280x800.png"), await driver.takeScreenshot(), "base64");
  for (const name of fs.readdirSync(casesFolder).sort()) {
    const folder = path.join(casesFolder, name);
    const files = fs.readdirSync(path.join(folder, "given")).sort().map((file) => path.join(folder, "given", file));
    for (const [button, output] of [["exportTxt", "EI.txt"], ["exportXls", "EI.xlsx"]]) {
      const started = Date.now();
      // A case named «…-large» gives outputs too big to carry back whole: their size and SHA-256 come back.
      const large = name.endsWith("-large");
      const result = await convert(driver, files, button, large ? "digest" : "bytes");
      const out = path.join(folder, browser);
      fs.mkdirSync(out, {recursive: true});
      fs.writeFileSync(path.join(out, output + ".message"), result.text);
      if (result.output && large) fs.writeFileSync(path.join(out, output + ".digest"), JSON.stringify(result.output));
      else if (result.output) fs.writeFileSync(path.join(out, output), result.output);
      console.log(`${browser}: ${name}, ${output}: ${((Date.now() - started) / 1000).toFixed(2)} s`);
    }
    if (name.endsWith("-large")) {
      // Cancel while it reads: the window's words, no file offered, and the next case still converts.
      const result = await cancelled(driver, files, "exportXls");
      const want = "The conversion in /EI was cancelled. Nothing was written.";
      const ok = result.text === want && !result.offered;
      console.log(`${browser}, ${name}, Cancel: ${ok ? "the window's message" : `«${result.text}», a file offered: ${result.offered}`}`);
      failed = failed || !ok;
    }
  }
  await driver.manage().window().setRect({width: 390, height: 844});
  fs.writeFileSync(path.join(shotsFolder, browser + "-phone.png"), await driver.takeScreenshot(), "base64");
  if (browser === "chromium") {
    // Every address the page and its workers asked for: the page's own file and its blobs alone.
    const asked = [];
    for (const entry of await driver.manage().logs().get(logging.Type.PERFORMANCE)) {
      const message = JSON.parse(entry.message).message;
      if (message.method === "Network.requestWillBeSent") asked.push(message.params.request.url);
    }
    const elsewhere = asked.filter((url) => !/^(file|blob|data):/.test(url));
    fs.writeFileSync(path.join(shotsFolder, "chromium-requests.txt"), asked.map((u) => u.slice(0, 120)).join("\n") + "\n");
    if (elsewhere.length) {
      console.log("the page asked for addresses: " + elsewhere.join(", "));
      failed = true;
    }
  }
} catch (error) {
  console.log(browser + ": " + (error && error.stack ? error.stack : error));
  failed = true;
} finally {
  await stop();
}
process.exit(failed ? 1 : 0);
