// The page: the window's two conversions on the files the user drops or
// picks, each in a worker of its own, which the program's own texts tell
// of; the file made is handed over as a download. Nothing leaves the page.
"use strict";

const chinese = (navigator.language || "").toLowerCase().startsWith("zh");
const kTexts = {
  drop: ["Drop the files you downloaded from EI (or their folder) here, or choose them:",
         "把从EI下载的文件（或它们所在的文件夹）拖到这里，或者选择它们："],
  chooseFiles: ["Choose files…", "选择文件…"],
  chooseFolder: ["Choose folder…", "选择文件夹…"],
  noFiles: ["No files chosen yet.", "尚未选择文件。"],
  files: ["%1 files: %2", "%1 个文件：%2"],
  cancel: ["Cancel", "取消"],
  save: ["Save %1", "保存 %1"],
  xls: ["EI.xlsx, an Excel workbook", "Excel工作簿 EI.xlsx"],
  txt: ["EI.txt, Web of Science text", "WOS格式的 EI.txt"],
  broken: ["The conversion stopped unexpectedly: %1", "转换意外中止：%1"],
  help: ["In English: give the page the files you downloaded from EI (Engineering Village), best as Detailed " +
         "record in Plain text or CSV (RIS and BibTeX are read too), and Web of Science files beside them if you " +
         "analyse both. 导出xls makes EI.xlsx, an Excel workbook; 导出txt makes EI.txt, a Web of Science text file " +
         "for CiteSpace, VOSviewer, bibliometrix or TDA (WOS Filter). The files stay on your computer: nothing is " +
         "sent anywhere.", ""],
};
const say = (key, ...values) => {
  let text = kTexts[key][chinese ? 1 : 0];
  values.forEach((value, i) => { text = text.split("%" + (i + 1)).join(value); });
  return text;
};
const $ = (id) => document.getElementById(id);

// The program and ICU's data, gzipped in the page: unpacked once.
async function unpack(id) {
  const text = $(id).textContent.trim();
  const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
  return new Response(stream).arrayBuffer();
}
// The program is compiled once, for every worker.
const parts = Promise.all([unpack("program").then((bytes) => WebAssembly.compile(bytes)), unpack("data")]);
// The worker's script: the program's glue, then the worker's own.
const workerUrl = URL.createObjectURL(new Blob([kGlue, "\n", kWorker], {type: "text/javascript"}));
const language = navigator.language || "en";

// A worker with the program started, made ready before it is needed, or
// the last one, warm, where it may go on: the next conversion starts at once.
function startWorker() {
  const worker = new Worker(workerUrl);
  parts.then(([program, data]) => worker.postMessage({kind: "start", program: program, data: data.slice(0), language: language}));
  return worker;
}
let spare = null;

// The answer's `made`: the file made, as a Blob, from its parts as they
// were written or from the file itself.
function runWorker(message, onProgress) {
  const worker = spare || startWorker();
  spare = null;
  const written = [];
  const done = new Promise((resolve) => {
    // A worker that says it may be used again stays, its program warm.
    const finish = (answer) => {
      if (answer.reusable && !spare) {
        spare = worker;
      } else {
        worker.terminate();
        spare = spare || startWorker();
      }
      if (answer.sent) answer.made = new Blob(written);
      else if (answer.output) answer.made = new Blob([answer.output]);
      resolve(answer);
    };
    worker.onmessage = (event) => {
      if (event.data.kind === "progress") return onProgress && onProgress(event.data);
      if (event.data.kind === "written") return written.push(new Blob([event.data.bytes]));
      if (event.data.kind === "unsent") return written.splice(0);
      finish(event.data);
    };
    worker.onerror = (event) => finish({kind: "broken", text: event.message || "error"});
  });
  // After the program (a new worker's is sent once the page has unpacked it);
  // the files' bytes go over to the worker, not copied.
  parts.then(() => worker.postMessage(message, (message.files || []).map((file) => file.bytes)));
  return {worker, done};
}

// The files given, top level only: a folder's own files, as the window reads its folder.
let files = [];
let folderName = "EI";

function setFiles(list, folder) {
  const seen = new Set();
  files = [];
  for (const file of list) {
    const path = file.webkitRelativePath || file.name;
    if (path.split("/").length > 2 || seen.has(file.name)) continue;  // no subfolders, as the window reads none
    seen.add(file.name);
    files.push(file);
  }
  folderName = (folder || "EI").replace(/[\/\\\0]/g, "_") || "EI";
  const names = files.map((file) => file.name);
  $("files").textContent = files.length ? say("files", files.length, names.slice(0, 12).join(", ") +
                                              (names.length > 12 ? ", …" : "")) : say("noFiles");
}

async function entriesOf(directory) {
  const reader = directory.createReader();
  const all = [];
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (!batch.length) return all;
    all.push(...batch);
  }
}

async function dropped(event) {
  event.preventDefault();
  $("drop").classList.remove("over");
  const items = [...event.dataTransfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry());
  const folder = items.find((entry) => entry && entry.isDirectory);
  if (folder) {
    const entries = (await entriesOf(folder)).filter((entry) => entry.isFile);
    const list = await Promise.all(entries.map((entry) => new Promise((resolve, reject) => entry.file(resolve, reject))));
    return setFiles(list, folder.name);
  }
  setFiles([...event.dataTransfer.files], null);
}

let running = null;

function showEnd(answer) {
  $("status").hidden = true;
  $("end").hidden = false;
  $("endText").textContent = answer.kind === "broken" ? say("broken", answer.text) : answer.text;
  const save = $("save");
  save.hidden = !answer.made;
  if (answer.made) {
    if (save.dataset.url) URL.revokeObjectURL(save.dataset.url);  // the last file made, handed over already
    const url = URL.createObjectURL(answer.made);
    save.dataset.url = url;
    save.textContent = say("save", answer.name);
    save.onclick = () => {
      const link = document.createElement("a");
      link.href = url;
      link.download = answer.name;
      document.body.appendChild(link);
      link.click();
      link.remove();
    };
    save.onclick();
  }
  setBusy(false);
}

function setBusy(busy) {
  for (const id of ["exportXls", "exportTxt", "chooseFiles", "chooseFolder"]) $(id).disabled = busy;
}

async function convert(text) {
  if (running) return;
  setBusy(true);
  $("end").hidden = true;
  $("status").hidden = false;
  $("bar").value = 0;
  $("progressFile").textContent = $("progressRecords").textContent = "";
  const folder = "/" + folderName;
  const given = await Promise.all(files.map(async (file) => ({name: file.name, bytes: await file.arrayBuffer()})));
  running = runWorker({kind: "convert", text: text, files: given, folder: folder}, (progress) => {
    $("bar").value = progress.step;
    $("progressFile").textContent = progress.file;
    $("progressRecords").textContent = progress.records;
  });
  running.text = text;
  running.folder = folder;
  const answer = await running.done;
  if (!running) return;  // cancelled: told already
  running = null;
  showEnd(answer);
}

async function cancel() {
  if (!running) return;
  const {worker, text, folder} = running;
  running = null;
  worker.terminate();
  const told = runWorker({kind: "cancelled", text: text, folder: folder});
  showEnd(await told.done);
}

async function start() {
  $("dropText").textContent = say("drop");
  $("chooseFiles").textContent = say("chooseFiles");
  $("chooseFolder").textContent = say("chooseFolder");
  $("cancel").textContent = say("cancel");
  $("files").textContent = say("noFiles");
  if (!chinese) {
    $("helpEnglish").textContent = say("help");
    $("helpEnglish").hidden = false;
    $("exportXls").insertAdjacentHTML("beforeend", "<small></small>");
    $("exportXls").lastChild.textContent = say("xls");
    $("exportTxt").insertAdjacentHTML("beforeend", "<small></small>");
    $("exportTxt").lastChild.textContent = say("txt");
  }
  document.title = "Ruvuvov1 " + kVersion;
  $("chooseFiles").onclick = () => $("fileInput").click();
  $("chooseFolder").onclick = () => $("folderInput").click();
  $("fileInput").onchange = (event) => setFiles([...event.target.files], null);
  $("folderInput").onchange = (event) => {
    const list = [...event.target.files];
    setFiles(list, list.length ? list[0].webkitRelativePath.split("/")[0] : null);
  };
  const drop = $("drop");
  drop.ondragover = (event) => { event.preventDefault(); drop.classList.add("over"); };
  drop.ondragleave = () => drop.classList.remove("over");
  drop.ondrop = dropped;
  document.body.ondragover = (event) => event.preventDefault();
  document.body.ondrop = (event) => { if (!drop.contains(event.target)) dropped(event); };
  $("exportXls").onclick = () => convert(false);
  $("exportTxt").onclick = () => convert(true);
  $("cancel").onclick = cancel;
  $("close").onclick = () => { $("end").hidden = true; };
  const help = await runWorker({kind: "help"}).done;
  $("help").textContent = help.help;
  $("startText").textContent = help.start;
}

start();
