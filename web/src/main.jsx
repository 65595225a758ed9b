// Page entry: the bridge loader settles first, then App renders in strict mode.
import React from 'react';
import { createRoot } from 'react-dom/client';
import { loadBridge } from './shell/bridge.js';
import App from './app/App.jsx';
import './app/app.css';

loadBridge().finally(() => {
  createRoot(document.getElementById('root')).render(
    <React.StrictMode>
      <App />
    </React.StrictMode>,
  );
});
