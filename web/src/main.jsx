// Page entry: the bridge loader settles first, then App renders in strict mode.
import React from 'react';
import { createRoot } from 'react-dom/client';
import { loadBridge } from './shell/bridge.js';
import { readToken } from './backend/token_store.js';
import { beginEarly } from './app/early_reads.js';
import { readConfig } from './app/use_startup.js';
import App from './app/App.jsx';
import ViewBoundary from './app/ViewBoundary.jsx';
import './app/app.css';

// The views catch their own failures; this one is the last resort, so the window is never empty.
loadBridge().finally(() => {
  // The sign-in check and the settings wait for these: their round trips to the shell run while
  // the first render is built.
  beginEarly('token', readToken);
  beginEarly('config', readConfig);
  createRoot(document.getElementById('root')).render(
    <React.StrictMode>
      <ViewBoundary
        title="화면을 표시하지 못했습니다."
        backLabel="다시 불러오기"
        onBack={() => window.location.reload()}
      >
        <App />
      </ViewBoundary>
    </React.StrictMode>,
  );
});
