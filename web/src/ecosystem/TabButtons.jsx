// A row of tab buttons, each an icon and a label; the current one is marked.

export default function TabButtons({ tabs, current, onChoose, className = 'eco-tabs' }) {
  return (
    <div className={className} role="tablist">
      {tabs.map(({ key, label, icon: Icon }) => (
        <button
          key={key}
          type="button"
          role="tab"
          aria-selected={current === key}
          className={`eco-tab${current === key ? ' active' : ''}`}
          data-tab={key}
          onClick={() => onChoose(key)}
        >
          <Icon size={16} />
          {label}
        </button>
      ))}
    </div>
  );
}
