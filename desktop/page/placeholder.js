// Stands in for the workbench until it is built into the app: asks the desktop shell for its
// runtime information through the command channel and shows the reply.
const status = document.getElementById("status");
const table = document.getElementById("runtime-info");

async function showRuntimeInfo() {
  const channel = window.tallyvaleDesktop;
  if (!channel) {
    status.textContent = "No desktop command channel on this page (browser mode).";
    return;
  }
  try {
    const info = await channel.invoke("desktop_runtime_info", {});
    for (const [key, value] of Object.entries(info)) {
      const row = table.insertRow();
      row.insertCell().textContent = key;
      row.insertCell().textContent = String(value);
    }
    table.hidden = false;
    status.textContent = "Desktop shell ready. The workbench page will replace this placeholder.";
    status.className = "ok";
  } catch (error) {
    status.textContent = `desktop_runtime_info failed: ${error.message}`;
    status.className = "error";
  }
}

showRuntimeInfo();
