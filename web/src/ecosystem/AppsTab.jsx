// The apps sub-tab: the built-in catalog with a search and a category filter, and the installed apps.
import { useState } from 'react';
import { Search } from 'lucide-react';

// Case-insensitive match of the search text against the name and the description.
export function filterCatalog(catalog, search, category) {
  const needle = search.trim().toLowerCase();
  return catalog.filter(
    (app) =>
      (category === 'All' || app.category === category) &&
      (needle === '' ||
        String(app.name).toLowerCase().includes(needle) ||
        String(app.desc).toLowerCase().includes(needle)),
  );
}

export default function AppsTab({ catalog, installedApps }) {
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState('All');
  const categories = ['All', ...new Set(catalog.map((app) => app.category))];
  const installedIds = new Set(installedApps.map((app) => app.id));
  const shown = filterCatalog(catalog, search, category);
  return (
    <section className="eco-section" data-testid="apps-tab">
      <div className="eco-row eco-search">
        <Search size={16} />
        <input
          className="eco-input"
          placeholder="앱 검색..."
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
      </div>
      <div className="eco-chips">
        {categories.map((c) => (
          <button
            key={c}
            type="button"
            className={`eco-chip${category === c ? ' active' : ''}`}
            onClick={() => setCategory(c)}
          >
            {c}
          </button>
        ))}
      </div>
      <div className="eco-grid">
        {shown.map((app) => (
          <div className="eco-card app-card" key={app.id} data-app={app.id}>
            <div className="eco-row">
              <span className="eco-card-title">{app.name}</span>
              {installedIds.has(app.id) && <span className="eco-badge">설치됨</span>}
            </div>
            <div className="eco-dim">{app.category}</div>
            <p className="eco-dim">{app.desc}</p>
          </div>
        ))}
      </div>
      <h3>{`설치된 앱 (${installedApps.length})`}</h3>
      <div className="eco-rows">
        {installedApps.map((app, i) => (
          <div className="eco-list-row installed-app" key={`${app.id}-${i}`}>
            <div>
              <div className="eco-card-title">{app.name}</div>
              <div className="eco-dim">{`v${app.version} · ${app.installed_at}`}</div>
            </div>
            <span className="eco-badge">{app.enabled ? '활성' : '비활성'}</span>
          </div>
        ))}
      </div>
    </section>
  );
}
