# Sourced by the save harnesses: SQL over a save's entries table for its money ledger.
# The ledger keeps its latest entries in slots "moneyLedger<slot>" (slot below the count of
# entries) and the sum of older ones in "moneyLedgerCarried".
ledger_sum_sql="(coalesce((SELECT value FROM entries WHERE key = 'moneyLedgerCarried'), 0) +
  coalesce((SELECT sum(value) FROM entries WHERE key GLOB 'moneyLedger[0-9]*' AND key NOT GLOB '*reason'
    AND CAST(substr(key, 12) AS INTEGER) < coalesce((SELECT value FROM entries WHERE key = 'moneyLedgerCount'), 0)), 0))"
balance_sql="coalesce((SELECT value FROM entries WHERE key = 'playerMoneyAmount'), 0)"
# The ledger's entries still kept in full, as (amount, reason).
ledger_kept_sql="kept AS (SELECT a.value AS amount, r.value AS reason FROM entries a
  JOIN entries r ON r.key = a.key || 'reason'
  WHERE a.key GLOB 'moneyLedger[0-9]*' AND a.key NOT GLOB '*reason'
    AND CAST(substr(a.key, 12) AS INTEGER) < coalesce((SELECT value FROM entries WHERE key = 'moneyLedgerCount'), 0))"
# Every site whose paid amount is not what the ledger paid into it: name|paid|payments.
sites_off_sql="WITH $ledger_kept_sql,
  sites AS (SELECT substr(key, 1, length(key) - 21) AS name, value AS paid FROM entries
            WHERE key GLOB '*constructionHaveItems')
  SELECT name, paid, payments FROM (SELECT name, paid,
    -(coalesce((SELECT value FROM entries WHERE key = 'moneyLedgerCarried site ' || name), 0) +
      coalesce((SELECT sum(amount) FROM kept WHERE reason = 'site ' || name), 0)) AS payments FROM sites)
  WHERE paid != payments;"
# How often the ledger says each upgrade level was bought: reason|times ("upgrade Speed 0|1").
upgrades_bought_sql="WITH $ledger_kept_sql,
  bought AS (SELECT reason, count(*) AS n FROM kept WHERE reason GLOB 'upgrade *' GROUP BY reason
             UNION ALL SELECT substr(key, 25), value FROM entries WHERE key GLOB 'moneyLedgerCarriedCount upgrade *')
  SELECT reason, sum(n) FROM bought GROUP BY reason;"
